/*
 * Closes the till by copying the open session, adding a closing to the copy and storing that
 * closing. The counted amount and the note are settled before the transaction; the open session
 * and its expected cash are read inside it.
 */
#include "minimarket/application/use_cases/close_cash_session.h"

#include "minimarket/application/use_cases/till_errors.h"

CloseCashSession::CloseCashSession(std::unique_ptr<UnitOfWork> unitOfWork, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _clock(clock) {}

CashSession CloseCashSession::call(const CloseCashSessionInput& input) {
    std::vector<DenominationCount> counts;
    for (const DenominationCount& count : input.counts) {
        if (count.quantity != 0) {
            counts.push_back(count);
        }
    }
    // The unfiltered input decides here: rows that all have quantity zero are still a count by
    // denomination, so input.countedPesos is ignored although no row is kept in counts.
    const std::int64_t counted = input.counts.empty() ? input.countedPesos : countedPesos(input.counts);
    const QString note = input.note.trimmed();
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const std::optional<CashSession> open = tx.cashSessions.findOpen();
        // The id must match too, so a request made for an earlier session cannot close the one
        // opened after it.
        if (!open || !(open->id() == input.sessionId)) {
            throw NoOpenCashSessionException();
        }
        CashSessionFields fields = open->fields();
        fields.closing = CashClosing{
            .closedAt = _clock.nowUtc(),
            .expectedCashPesos = open->expectedCashPesos(),
            .countedCashPesos = counted,
            .leftInDrawerPesos = input.leftInDrawerPesos,
            .note = note.isEmpty() ? std::nullopt : std::optional(note),
            .counts = counts,
        };
        CashSession closed(std::move(fields)); // checks the count and what stays in the drawer
        tx.cashSessions.close(closed.id(), *closed.closing());
        return closed;
    });
}
