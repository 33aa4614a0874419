/*
 * Opens a till session with its float and empty totals, after checking in the same transaction
 * that none is open. Sales and cash movements later add to those totals.
 */
#include "minimarket/application/use_cases/open_cash_session.h"

#include "minimarket/application/use_cases/till_errors.h"

OpenCashSession::OpenCashSession(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

CashSession OpenCashSession::call(std::int64_t openingFloatPesos) {
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        if (tx.cashSessions.findOpen()) {
            throw CashSessionAlreadyOpenException();
        }
        // Having no closing is what a newly opened session starts with; CloseCashSession fills it
        // in later.
        CashSession session(CashSessionFields{
            .id = CashSessionId(_idGenerator.newUuid()),
            .openedAt = _clock.nowUtc(),
            .openingFloatPesos = openingFloatPesos,
            .totals = {},
            .closing = std::nullopt,
        });
        tx.cashSessions.insertOpened(session);
        return session;
    });
}
