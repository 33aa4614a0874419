/*
 * Keeps the till's state in memory and refreshes it from the database. Opening, recording and
 * closing each run a use case and then _read() inside one _lastFailure.capture, so an exception
 * from either step counts as a failure, and changed() follows whatever the outcome. The coroutines
 * await nothing, so their work is done without suspending.
 */
#include "minimarket/presentation/controllers/minimarket_till_controller.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include <QSettings>

namespace {

QSettings preferences() {
    return QSettings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"));
}

const QString blindCountKey = QStringLiteral("till/blind_count");

} // namespace

MinimarketTillController::MinimarketTillController(SqliteMinimarketDatabase& database, QObject* parent)
    : QObject(parent)
    , _database(database)
    , _openCashSession(database.unitOfWork(), IdGenerator(), Clock())
    , _recordCashMovement(database.unitOfWork(), IdGenerator(), Clock())
    , _closeCashSession(database.unitOfWork(), Clock())
    , _blindCount(preferences().value(blindCountKey, false).toBool()) {}

MinimarketTillController::~MinimarketTillController() = default;

// Setting the value already held returns early: it neither writes the preference nor emits
// changed().
void MinimarketTillController::setBlindCount(bool blind) {
    if (blind == _blindCount) {
        return;
    }
    _blindCount = blind;
    preferences().setValue(blindCountKey, blind);
    emit changed();
}

// Queries everything into locals and assigns the members only at the end. A query that throws
// therefore leaves the previous session, movements and float together, not a mix of old and new.
void MinimarketTillController::_read() {
    const auto sessions = _database.cashSessions();
    std::optional<CashSession> open = sessions->findOpen();
    std::vector<CashMovement> movements;
    if (open) {
        movements = sessions->listMovements(open->id());
    }
    const std::optional<CashSession> last = sessions->lastClosed();
    _openSession = std::move(open);
    _movements = std::move(movements);
    // Relies on a session from lastClosed() having its closing, since closing() is dereferenced
    // unchecked. If 20000 was left in the drawer, 20000 is proposed.
    _proposedFloatPesos = last ? last->closing()->leftInDrawerPesos : 0;
}

QCoro::Task<bool> MinimarketTillController::load() {
    const bool failed = _lastFailure.capture([&] { _read(); });
    emit changed();
    co_return !failed;
}

QCoro::Task<bool> MinimarketTillController::loadClosings() {
    const bool failed = _lastFailure.capture([&] { _closings = _database.cashSessions()->listClosed(); });
    emit changed();
    co_return !failed;
}

MinimarketTillController::ClosingDetail MinimarketTillController::closingDetail(const CashSessionId& id) {
    ClosingDetail detail;
    _lastFailure.capture([&] {
        const auto sessions = _database.cashSessions();
        std::optional<CashSession> session = sessions->getById(id);
        if (session) {
            detail.movements = sessions->listMovements(id);
        }
        // Assigned last, so a throw while reading the movements leaves session empty. An id that
        // is not found also gives an empty session, but without a failure.
        detail.session = std::move(session);
    });
    return detail;
}

QCoro::Task<bool> MinimarketTillController::open(std::int64_t openingFloatPesos) {
    const bool failed = _lastFailure.capture([&] {
        _openCashSession.call(openingFloatPesos);
        _read();
    });
    emit changed();
    co_return !failed;
}

QCoro::Task<bool> MinimarketTillController::recordMovement(CashMovementInput input) {
    const bool failed = _lastFailure.capture([&] {
        _recordCashMovement.call(input);
        _read();
    });
    emit changed();
    co_return !failed;
}

QCoro::Task<std::optional<CashSession>> MinimarketTillController::close(CloseCashSessionInput input) {
    std::optional<CashSession> closed;
    const bool failed = _lastFailure.capture([&] {
        closed = _closeCashSession.call(input);
        _read();
    });
    // The closing is stored even when the read after it fails.
    if (failed && closed) {
        // closed is set before _read() runs, so a failure with a value means that only the refresh
        // failed. _read() then left the old members in place, and without this the closed session
        // would still show as open.
        _openSession.reset();
        _movements.clear();
    }
    emit changed();
    co_return closed;
}
