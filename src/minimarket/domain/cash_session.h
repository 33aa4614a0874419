#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/instant.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A till session: the drawer from "Abrir caja" with its opening float to "Cerrar caja" with its count.
// Its figures are running totals that every sale, cancellation and cash movement adds to in its own
// transaction, so that what the drawer should hold never needs the history of sales.

// What happened in a session, as sums. A change of the totals (one sale, one cancellation, one movement)
// is itself a CashSessionTotals that is added to them.
struct CashSessionTotals {
    std::int64_t cashSalesPesos = 0; // the rounded cash totals, what the customers owed
    std::int64_t cardSalesPesos = 0;
    std::int64_t transferSalesPesos = 0;
    std::int64_t saleCount = 0;
    std::int64_t cashInPesos = 0;
    std::int64_t cashOutPesos = 0;
    std::int64_t cashReturnedPesos = 0; // by cancellations of cash sales made in the session
    std::int64_t cancellationCount = 0;

    bool operator==(const CashSessionTotals&) const = default;
};

// The cash the drawer should hold: the float, plus the cash owed on the session's cash sales (never
// what was handed over: the change went back out), plus the ingresos, minus the retiros and the cash
// given back for cancellations. It may be negative when more was taken out than came in; a sum beyond
// the 64-bit range throws InvalidArgument.
std::int64_t expectedCashPesos(std::int64_t openingFloatPesos, const CashSessionTotals& totals);

// What one sale, one cancellation, one movement add to the totals of the session they happen in.
CashSessionTotals totalsOfSale(const Sale& sale);
CashSessionTotals totalsOfCancellation(const Sale& sale);

enum class CashMovementKind { cashIn, cashOut, saleCancellation };
std::string_view storedName(CashMovementKind value);
template <> CashMovementKind enumFromStoredName<CashMovementKind>(std::string_view name);

// Money put into or taken out of the drawer during a session. An ingreso or a retiro has an amount above
// zero and a reason that is not blank (kept trimmed); the cash given back for a cancelled sale refers to
// that sale and carries no reason.
struct CashMovementFields {
    QString id;
    CashSessionId sessionId;
    CashMovementKind kind = CashMovementKind::cashIn;
    std::int64_t amountPesos = 0;
    std::optional<QString> reason;
    std::optional<SaleId> relatedSaleId;
    Instant occurredAt;
    // For a cancellation: when the sale was charged, to name it. Read with the movement, never stored.
    std::optional<Instant> relatedSaleOccurredAt;
};

class CashMovement {
public:
    explicit CashMovement(CashMovementFields fields);

    const QString& id() const { return _f.id; }
    const CashSessionId& sessionId() const { return _f.sessionId; }
    CashMovementKind kind() const { return _f.kind; }
    std::int64_t amountPesos() const { return _f.amountPesos; }
    const std::optional<QString>& reason() const { return _f.reason; }
    const std::optional<SaleId>& relatedSaleId() const { return _f.relatedSaleId; }
    Instant occurredAt() const { return _f.occurredAt; }
    std::optional<Instant> relatedSaleOccurredAt() const { return _f.relatedSaleOccurredAt; }
    // What the movement adds to the totals of its session.
    CashSessionTotals totals() const;

private:
    CashMovementFields _f;
};

// The bills and coins of the drawer, largest first.
inline constexpr std::array<std::int64_t, 9> cashDenominations{20000, 10000, 5000, 2000, 1000,
                                                               500,   100,   50,   10};

struct DenominationCount {
    std::int64_t denominationPesos = 0; // one of cashDenominations
    std::int64_t quantity = 0;

    bool operator==(const DenominationCount&) const = default;
};

// The sum of a count; an unknown denomination, a negative quantity or a sum beyond the 64-bit range throws
// InvalidArgument.
std::int64_t countedPesos(const std::vector<DenominationCount>& counts);

// How a session ended. The difference is counted minus expected: above zero a "Sobrante", below a
// "Faltante". What stays in the drawer is the next float; the rest of the count is the day's withdrawal.
struct CashClosing {
    Instant closedAt;
    std::int64_t expectedCashPesos = 0;
    std::int64_t countedCashPesos = 0;
    std::int64_t leftInDrawerPesos = 0;
    std::optional<QString> note;
    std::vector<DenominationCount> counts; // empty when the count was entered as one amount

    std::int64_t differencePesos() const;
    std::int64_t withdrawnPesos() const { return countedCashPesos - leftInDrawerPesos; }
};

struct CashSessionFields {
    CashSessionId id;
    Instant openedAt;
    std::int64_t openingFloatPesos = 0;
    CashSessionTotals totals;
    std::optional<CashClosing> closing;
};

// Checks: a float, totals and counts never below zero; what stays in the drawer within the count.
class CashSession {
public:
    explicit CashSession(CashSessionFields fields);

    const CashSessionId& id() const { return _f.id; }
    Instant openedAt() const { return _f.openedAt; }
    std::int64_t openingFloatPesos() const { return _f.openingFloatPesos; }
    const CashSessionTotals& totals() const { return _f.totals; }
    const std::optional<CashClosing>& closing() const { return _f.closing; }
    bool isOpen() const { return !_f.closing; }
    std::int64_t expectedCashPesos() const;
    const CashSessionFields& fields() const { return _f; }

private:
    CashSessionFields _f;
};
