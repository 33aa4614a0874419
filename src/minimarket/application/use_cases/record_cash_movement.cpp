/*
 * Records cash going into or out of the drawer, and adds its effect to the open session's totals
 * in the same transaction, so that the expected cash at closing agrees with the movements listed.
 */
#include "minimarket/application/use_cases/record_cash_movement.h"

#include "minimarket/application/use_cases/till_errors.h"

RecordCashMovement::RecordCashMovement(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator,
                                       Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

CashMovement RecordCashMovement::call(const CashMovementInput& input) {
    // Refused before a transaction starts: this path has no sale to name, and relatedSaleId is
    // left empty below.
    if (input.kind == CashMovementKind::saleCancellation) {
        throw InvalidArgument("Cancellations move cash only with the sale");
    }
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const std::optional<CashSession> session = tx.cashSessions.findOpen();
        if (!session) {
            throw NoOpenCashSessionException();
        }
        const CashMovement movement(CashMovementFields{
            .id = _idGenerator.newUuid(),
            .sessionId = session->id(),
            .kind = input.kind,
            .amountPesos = input.amountPesos,
            .reason = input.reason,
            .relatedSaleId = std::nullopt,
            .occurredAt = _clock.nowUtc(),
            .relatedSaleOccurredAt = std::nullopt,
        });
        tx.cashSessions.insertMovement(movement);
        // The movement works out its own effect on the totals, so no sign is chosen by kind here.
        tx.cashSessions.addToTotals(session->id(), movement.totals());
        return movement;
    });
}
