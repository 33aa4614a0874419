/*
 * Lists the stored receptions and suppliers, and stores new receptions. receive() runs the use
 * case, keeps its result and then awaits load(), while reception() reads one directly; all three
 * record their outcome in _lastFailure.
 */
#include "minimarket/presentation/controllers/minimarket_reception_controller.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/raised_flag.h"

MinimarketReceptionController::MinimarketReceptionController(SqliteMinimarketDatabase& database,
                                                             QObject* parent)
    : QObject(parent)
    , _database(database)
    , _receiveGoods(database.unitOfWork(), IdGenerator(), Clock()) {}

QCoro::Task<> MinimarketReceptionController::load() {
    {
        const RaisedFlag loading(*this, _isLoading);
        emit changed();
        _lastFailure.capture([&] {
            auto receptions = _database.receptions();
            // Both reads use one repository; if the second fails, the receptions are already new
            // and the suppliers stay the old ones.
            _receptions = receptions->listRecent();
            _suppliers = receptions->listSuppliers();
        });
    }
    emit changed();
    co_return;
}

QCoro::Task<bool> MinimarketReceptionController::receive(ReceiveGoodsInput input) {
    std::optional<Reception> stored;
    if (_lastFailure.capture([&] { stored = _receiveGoods.call(input); })) {
        emit changed();
        co_return false;
    }
    // Moved in after success, so a refused delivery leaves the previous reception in
    // lastReceived().
    _lastReceived = std::move(stored);
    co_await load();
    co_return true;
}

std::optional<Reception> MinimarketReceptionController::reception(const QString& id) {
    std::optional<Reception> found;
    _lastFailure.capture([&] { found = _database.receptions()->getById(id); });
    return found;
}
