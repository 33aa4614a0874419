/*
 * Checks the arithmetic of a cash session and the rules its movements and closing must keep. Sales
 * and cancellations are turned into totals, and the totals together with the opening float give
 * the cash expected in the drawer. Counted denominations give the cash that is really there, and a
 * closing ties that count to what is left and what is withdrawn. Amounts are whole pesos in 64-bit
 * integers, and results that don't fit must raise InvalidArgument instead of wrapping around.
 */
#include "minimarket/domain/cash_session.h"
#include "minimarket/domain/errors.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using T = CashSessionTotals;
using Figure = std::int64_t T::*;

// Totals with the figures named set, the rest zero.
CashSessionTotals totalsWith(std::initializer_list<std::pair<Figure, std::int64_t>> figures) {
    CashSessionTotals totals;
    for (const auto& [figure, value] : figures) {
        // Each figure is a pointer to a member, so the tables can name the field they set. Naming
        // a field twice would keep the later value.
        totals.*figure = value;
    }
    return totals;
}

// A single custom line makes the amount the whole sale, so the expected totals follow directly
// from it and the payment method.
Sale testSale(PaymentMethod method, std::int64_t amount) {
    return makeSale({customLine(QStringLiteral("Varios"), amount)}, instantAt("2026-12-15T12:00:00.000Z"),
                    method);
}

struct ExpectedCashCase {
    const char* what;
    std::int64_t openingFloat;
    CashSessionTotals totals;
    std::int64_t expected;
};

// For the ingresos row: 20000 + 2000 + 10000 - 5000 = 27000. The last row gives 0 - 500 - 1500 =
// -2000, so a negative result is a valid answer and isn't cut off at zero. Sale and cancellation
// counts never enter the sum.
const ExpectedCashCase expectedCashCases[] = {
    {"nothing happened", 20000, {}, 20000},
    {"cash sales at what was owed", 10000, totalsWith({{&T::cashSalesPesos, 1230}, {&T::saleCount, 1}}),
     11230},
    {"card and transfer move no cash", 5000,
     totalsWith({{&T::cardSalesPesos, 2000}, {&T::transferSalesPesos, 3000}, {&T::saleCount, 2}}), 5000},
    {"ingresos add, retiros take away", 20000,
     totalsWith({{&T::cashSalesPesos, 2000}, {&T::cashInPesos, 10000}, {&T::cashOutPesos, 5000}}), 27000},
    {"cash given back for cancellations", 1000,
     totalsWith({{&T::cashSalesPesos, 990}, {&T::cashReturnedPesos, 990}, {&T::cancellationCount, 1}}), 1000},
    {"more taken out than came in", 0, totalsWith({{&T::cashOutPesos, 500}, {&T::cashReturnedPesos, 1500}}),
     -2000},
};

TEST(CashSession, ExpectedCashIsTheFloatAndCashSalesAndIngresosLessRetirosAndCashGivenBack) {
    for (const ExpectedCashCase& c : expectedCashCases) {
        EXPECT_EQ(expectedCashPesos(c.openingFloat, c.totals), c.expected) << c.what;
    }
    // One peso more than the largest 64-bit value must be refused.
    EXPECT_THROW(
        expectedCashPesos(std::numeric_limits<std::int64_t>::max(), totalsWith({{&T::cashInPesos, 1}})),
        InvalidArgument);
}

// Cash is counted as rounded, 1234 becoming 1230, and the same 1230 goes back on cancelling. Card
// and transfer amounts stay exact, and cancelling a card sale raises the count without returning
// cash.
TEST(CashSession, ASaleOrACancellationAddsItsPaymentToTheTotals) {
    const Sale cash = testSale(PaymentMethod::cash, 1234);
    EXPECT_EQ(totalsOfSale(cash), totalsWith({{&T::cashSalesPesos, 1230}, {&T::saleCount, 1}}));
    EXPECT_EQ(totalsOfCancellation(cash),
              totalsWith({{&T::cashReturnedPesos, 1230}, {&T::cancellationCount, 1}}));
    const Sale card = testSale(PaymentMethod::card, 1234);
    EXPECT_EQ(totalsOfSale(card), totalsWith({{&T::cardSalesPesos, 1234}, {&T::saleCount, 1}}));
    EXPECT_EQ(totalsOfCancellation(card), totalsWith({{&T::cancellationCount, 1}}));
    EXPECT_EQ(totalsOfSale(testSale(PaymentMethod::transfer, 99)),
              totalsWith({{&T::transferSalesPesos, 99}, {&T::saleCount, 1}}));
}

TEST(CashSession, CountsAddUpByDenominationAndRefuseWhatNoDrawerHolds) {
    // 2 × 20000 + 10000 + 3 × 500 + 7 × 10 = 51570.
    EXPECT_EQ(countedPesos({{20000, 2}, {10000, 1}, {500, 3}, {10, 7}}), 51570);
    EXPECT_EQ(countedPesos({}), 0);
    EXPECT_THROW(countedPesos({{25, 1}}), InvalidArgument);
    EXPECT_THROW(countedPesos({{100, -1}}), InvalidArgument);
    // The count fits in 64 bits, but multiplied by 20000 it comes to about twice the largest
    // value, so the product has to be checked before it is used.
    EXPECT_THROW(countedPesos({{20000, std::numeric_limits<std::int64_t>::max() / 10000}}), InvalidArgument);
}

TEST(CashSession, AMovementNeedsAnAmountAndAReasonAndACancellationItsSale) {
    // Builds a movement from just the fields under test. The sale defaults to none, which suits
    // cash put in or taken out but not a cancellation.
    const auto movement = [](CashMovementKind kind, std::int64_t amount, std::optional<QString> reason,
                             std::optional<SaleId> sale = std::nullopt) {
        return CashMovement({.id = QStringLiteral("m"),
                             .sessionId = CashSessionId(QStringLiteral("s")),
                             .kind = kind,
                             .amountPesos = amount,
                             .reason = std::move(reason),
                             .relatedSaleId = std::move(sale),
                             .occurredAt = {},
                             .relatedSaleOccurredAt = std::nullopt});
    };
    // Outer blanks are removed from the reason, which is why one made of blanks counts as missing
    // below.
    EXPECT_EQ(movement(CashMovementKind::cashOut, 5000, QStringLiteral("  proveedor ")).reason(),
              QStringLiteral("proveedor"));
    EXPECT_THROW(movement(CashMovementKind::cashOut, 5000, QStringLiteral("   ")), InvalidArgument);
    EXPECT_THROW(movement(CashMovementKind::cashIn, 5000, std::nullopt), InvalidArgument);
    EXPECT_THROW(movement(CashMovementKind::cashIn, 0, QStringLiteral("x")), InvalidArgument);
    EXPECT_THROW(movement(CashMovementKind::saleCancellation, 100, std::nullopt), InvalidArgument);
    // A cash sale rounded down to nothing gives nothing back, and is still listed.
    EXPECT_EQ(movement(CashMovementKind::saleCancellation, 0, std::nullopt, SaleId(QStringLiteral("v")))
                  .amountPesos(),
              0);
}

TEST(CashSession, AClosingKeepsWhatStaysInTheDrawerWithinItsCount) {
    // Builds a closed session whose other figures are zero or empty, so a refusal can only come
    // from the count, the amount left or the denominations.
    const auto session = [](std::int64_t counted, std::int64_t left,
                            std::vector<DenominationCount> counts = {}) {
        return CashSession({.id = CashSessionId(QStringLiteral("s")),
                            .openedAt = {},
                            .openingFloatPesos = 0,
                            .totals = {},
                            .closing = CashClosing{.closedAt = {},
                                                   .expectedCashPesos = 0,
                                                   .countedCashPesos = counted,
                                                   .leftInDrawerPesos = left,
                                                   .note = std::nullopt,
                                                   .counts = std::move(counts)}});
    };
    // What is withdrawn is derived from the closing: 30000 counted less 20000 left gives 10000.
    // The empty list of denominations is accepted beside a nonzero count.
    EXPECT_EQ(session(30000, 20000).closing()->withdrawnPesos(), 10000);
    EXPECT_THROW(session(100, 200), InvalidArgument);
    EXPECT_THROW(session(100, -1), InvalidArgument);
    // When denominations are given they must add up to the count: one coin of 50 falls short of
    // 100, two match it.
    EXPECT_THROW(session(100, 0, {{50, 1}}), InvalidArgument);
    EXPECT_NO_THROW(session(100, 0, {{50, 2}}));
}

} // namespace
