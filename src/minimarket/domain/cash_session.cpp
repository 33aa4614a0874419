/*
 * Does the arithmetic of a till session and enforces the rules of its records. A sale, a
 * cancellation or a cash movement is turned into a CashSessionTotals holding just its own
 * contribution, and expectedCashPesos combines a session's totals with its opening float. The
 * CashMovement and CashSession constructors throw InvalidArgument on fields that break their
 * rules, and CashSession uses countedPesos to compare a closing's denominations with its counted
 * cash.
 */
#include "minimarket/domain/cash_session.h"

#include "minimarket/domain/errors.h"

#include <algorithm>
#include <limits>

// Card and transfer sales take no part. With a float of 10000, cash sales of 25000, 5000 put in,
// 8000 taken out and 2000 returned, the result is 30000.
std::int64_t expectedCashPesos(std::int64_t openingFloatPesos, const CashSessionTotals& totals) {
    std::int64_t expected = addPesos(openingFloatPesos, totals.cashSalesPesos);
    expected = addPesos(expected, totals.cashInPesos);
    expected = subtractPesos(expected, totals.cashOutPesos);
    return subtractPesos(expected, totals.cashReturnedPesos);
}

CashSessionTotals totalsOfSale(const Sale& sale) {
    CashSessionTotals totals;
    totals.saleCount = 1;
    switch (sale.paymentMethod()) {
    case PaymentMethod::cash:
        // Takes the rounded cash total, not the gross one. Sale requires it for cash, so the 0 is
        // only a fallback.
        totals.cashSalesPesos = sale.cashTotalPesos().value_or(0);
        break;
    case PaymentMethod::card:
        totals.cardSalesPesos = sale.grossTotalPesos();
        break;
    case PaymentMethod::transfer:
        totals.transferSalesPesos = sale.grossTotalPesos();
        break;
    }
    return totals;
}

// The sale's own figures are not reduced. A cancelled cash sale of 5000 stays in cashSalesPesos
// and adds 5000 to cashReturnedPesos, which cancel out in the expected cash. Other payment methods
// only raise the count.
CashSessionTotals totalsOfCancellation(const Sale& sale) {
    CashSessionTotals totals;
    totals.cancellationCount = 1;
    if (sale.paymentMethod() == PaymentMethod::cash) {
        totals.cashReturnedPesos = sale.cashTotalPesos().value_or(0);
    }
    return totals;
}

std::string_view storedName(CashMovementKind value) {
    switch (value) {
    case CashMovementKind::cashIn:
        return "cashIn";
    case CashMovementKind::cashOut:
        return "cashOut";
    case CashMovementKind::saleCancellation:
        return "saleCancellation";
    }
    throw InvalidArgument("Unknown cash movement kind");
}

template <> CashMovementKind enumFromStoredName<CashMovementKind>(std::string_view name) {
    // Matching goes through storedName, so each spelling lives in one place. A new kind must also
    // join this list, or its name throws when read.
    for (const CashMovementKind kind :
         {CashMovementKind::cashIn, CashMovementKind::cashOut, CashMovementKind::saleCancellation}) {
        if (storedName(kind) == name) {
            return kind;
        }
    }
    throw InvalidArgument("Unknown cash movement kind");
}

CashMovement::CashMovement(CashMovementFields fields)
    : _f(std::move(fields)) {
    // Trimming comes first so that a reason made only of spaces is caught by the isEmpty check
    // below.
    if (_f.reason) {
        _f.reason = _f.reason->trimmed();
    }
    if (_f.kind == CashMovementKind::saleCancellation) {
        if (!_f.relatedSaleId) {
            throw InvalidArgument("A cancellation movement needs its sale");
        }
        // Zero passes here, unlike for the other kinds, as a Sale may total 0.
        if (_f.amountPesos < 0) {
            throw InvalidArgument("Cash movement amount must be positive");
        }
        _f.reason.reset();
        return;
    }
    if (_f.amountPesos <= 0) {
        throw InvalidArgument("Cash movement amount must be positive");
    }
    if (!_f.reason || _f.reason->isEmpty()) {
        throw InvalidArgument("Cash movement reason is required");
    }
    // An ingreso or retiro never keeps a link to a sale, even when the caller filled one in.
    _f.relatedSaleId.reset();
    _f.relatedSaleOccurredAt.reset();
}

// The field gives the direction, not the sign: a retiro of 3000 yields cashOutPesos of 3000, which
// expectedCashPesos subtracts.
CashSessionTotals CashMovement::totals() const {
    CashSessionTotals totals;
    switch (_f.kind) {
    case CashMovementKind::cashIn:
        totals.cashInPesos = _f.amountPesos;
        break;
    case CashMovementKind::cashOut:
        totals.cashOutPesos = _f.amountPesos;
        break;
    case CashMovementKind::saleCancellation:
        // Counted with the cancellation itself (totalsOfCancellation), which every cancellation has.
        break;
    }
    return totals;
}

// A denomination listed twice is simply added twice, and an empty list gives 0.
std::int64_t countedPesos(const std::vector<DenominationCount>& counts) {
    std::int64_t total = 0;
    for (const DenominationCount& count : counts) {
        if (std::find(cashDenominations.begin(), cashDenominations.end(), count.denominationPesos) ==
            cashDenominations.end()) {
            throw InvalidArgument("Unknown denomination");
        }
        if (count.quantity < 0) {
            throw InvalidArgument("Count must not be negative");
        }
        // Dividing tests the product without overflowing, and the quantity test before it avoids
        // dividing by zero. For 20000, a quantity of 461168601842738 passes and one more throws.
        if (count.quantity > 0 &&
            count.denominationPesos > std::numeric_limits<std::int64_t>::max() / count.quantity) {
            throw InvalidArgument("Amount is out of range");
        }
        total = addPesos(total, count.denominationPesos * count.quantity);
    }
    return total;
}

std::int64_t CashClosing::differencePesos() const {
    return subtractPesos(countedCashPesos, expectedCashPesos);
}

CashSession::CashSession(CashSessionFields fields)
    : _f(std::move(fields)) {
    if (_f.openingFloatPesos < 0) {
        throw InvalidArgument("Opening float must not be negative");
    }
    const CashSessionTotals& t = _f.totals;
    for (const std::int64_t figure :
         {t.cashSalesPesos, t.cardSalesPesos, t.transferSalesPesos, t.saleCount, t.cashInPesos,
          t.cashOutPesos, t.cashReturnedPesos, t.cancellationCount}) {
        if (figure < 0) {
            throw InvalidArgument("Cash session totals must not be negative");
        }
    }
    if (_f.closing) {
        const CashClosing& closing = *_f.closing;
        if (closing.countedCashPesos < 0) {
            throw InvalidArgument("Counted cash must not be negative");
        }
        // These bounds keep withdrawnPesos from going negative: counting 50000 and leaving 10000
        // withdraws 40000.
        if (closing.leftInDrawerPesos < 0 || closing.leftInDrawerPesos > closing.countedCashPesos) {
            throw InvalidArgument("Cash left in the drawer must be within the count");
        }
        if (!closing.counts.empty() && countedPesos(closing.counts) != closing.countedCashPesos) {
            throw InvalidArgument("Counted cash must be the sum of its count");
        }
    }
}

std::int64_t CashSession::expectedCashPesos() const {
    // The leading :: is needed, as the plain name would find this member, which takes no
    // arguments.
    return ::expectedCashPesos(_f.openingFloatPesos, _f.totals);
}
