/*
 * Checks what the entity constructors accept and, where several fields are wrong, which error they
 * report first. Most tests start from a valid set of fields, break one or more of them and compare
 * the resulting message with the expected one. Rows with two faults pin the order of the checks,
 * so reordering the checks in a constructor can fail a test even if each rule still holds. Values
 * that pass are kept as given: names aren't trimmed and subtotals aren't worked out again.
 */
#include "minimarket/domain/entities.h"
#include "minimarket/domain/errors.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Turns the outcome of a constructor into text, so valid and refused cases fit in one table. Only
// InvalidArgument is caught; an exception of another type leaves the function and fails the test.
std::string messageOf(const std::function<void()>& build) {
    try {
        build();
    } catch (const InvalidArgument& error) {
        return error.what();
    }
    return "<valid>";
}

// A valid tracked product with 10 on hand. The table rows rely on these values: a row that turns
// tracking off and leaves the stock alone still has the 10.
ProductFields productFields() {
    return ProductFields{.id = ProductId("p1"),
                         .name = "Pan amasado",
                         .code = std::nullopt,
                         .type = ProductType::standard,
                         .stockUnit = StockUnit::unit,
                         .salePrice = Money{250},
                         .stockTracking = true,
                         .stockOnHand = 10,
                         .stockThreshold = std::nullopt,
                         .archived = false,
                         .createdAt = {},
                         .updatedAt = {}};
}

// One edit to the valid product and the message it should lead to, or "<valid>" for none. The text
// in what appears when the comparison fails.
struct ProductCase {
    const char* what;
    std::function<void(ProductFields&)> change;
    std::string expected;
};

TEST(ProductInvariants, FirstFailingCheckIsReported) {
    const ProductCase cases[] = {
        {"valid tracked", [](ProductFields&) {}, "<valid>"},
        {"tracked, stock 0, no threshold", [](ProductFields& f) { f.stockOnHand = 0; }, "<valid>"},
        {"tracked, negative stock", [](ProductFields& f) { f.stockOnHand = -4; }, "<valid>"},
        {"untracked without quantities",
         [](ProductFields& f) {
             // Tracking and stock on hand have to change together: turning off just the first
             // would leave a stock figure that an untracked product can't have.
             f.stockTracking = false;
             f.stockOnHand.reset();
         },
         "<valid>"},
        {"blank name beats broken stock fields",
         [](ProductFields& f) {
             f.name = "  \t ";
             f.stockOnHand.reset();
         },
         "Product name is required"},
        {"tracked without stock", [](ProductFields& f) { f.stockOnHand.reset(); },
         "Stock-tracked products need stock on hand"},
        {"untracked with stock and threshold",
         [](ProductFields& f) {
             // Two faults at once, the 10 left from the base fields and the threshold of 2; the
             // stock is reported first.
             f.stockTracking = false;
             f.stockThreshold = 2;
         },
         "Products without stock tracking cannot have stock on hand"},
        {"untracked with threshold 0",
         [](ProductFields& f) {
             f.stockTracking = false;
             f.stockOnHand.reset();
             // A threshold of 0 is still a threshold. The check asks whether a value is present,
             // not whether it is above zero.
             f.stockThreshold = 0;
         },
         "Products without stock tracking cannot have a threshold"},
        {"negative threshold", [](ProductFields& f) { f.stockThreshold = -1; },
         "Stock threshold cannot be negative"},
    };
    for (const auto& c : cases) {
        // Fresh fields for each row, so that an edit doesn't carry over to the next.
        ProductFields fields = productFields();
        c.change(fields);
        EXPECT_EQ(messageOf([&] { Product{fields}; }), c.expected) << c.what;
    }
}

// The check for a blank name doesn't alter the name, so a caller that wants it trimmed must do
// that before building the product.
TEST(ProductInvariants, KeepsTheNameUntrimmed) {
    ProductFields fields = productFields();
    fields.name = " Palta Hass ";
    EXPECT_EQ(Product(fields).name(), " Palta Hass ");
}

// A valid weighed line. If the price is read as per 1000 grams, 750 × 2490 / 1000 = 1867.5, which
// rounds to the 1868 given here.
ProductSaleLineFields lineFields() {
    return ProductSaleLineFields{.id = "l1",
                                 .productId = ProductId("p1"),
                                 .label = "Marraqueta",
                                 .productCodeSnapshot = std::nullopt,
                                 .productTypeSnapshot = ProductType::weighed,
                                 .stockUnitSnapshot = StockUnit::gram,
                                 .quantityNormalized = 750,
                                 .unitPricePesos = 2490,
                                 .subtotalPesos = 1868};
}

TEST(SaleLineInvariants, ProductLineChecksInOrder) {
    // Each faulty row but the last breaks two neighbouring checks, which together fix the order:
    // quantity, unit price, subtotal, label. A subtotal of 0 is valid, whereas a quantity of 0 is
    // not.
    const std::pair<std::function<void(ProductSaleLineFields&)>, std::string> cases[] = {
        {[](ProductSaleLineFields&) {}, "<valid>"},
        {[](ProductSaleLineFields& f) { f.subtotalPesos = 0; }, "<valid>"},
        {[](ProductSaleLineFields& f) {
             f.quantityNormalized = 0;
             f.unitPricePesos = -1;
         },
         "Product line quantity must be positive"},
        {[](ProductSaleLineFields& f) {
             f.unitPricePesos = -1;
             f.subtotalPesos = -1;
         },
         "Unit price cannot be negative"},
        {[](ProductSaleLineFields& f) {
             f.subtotalPesos = -1;
             f.label = " ";
         },
         "Subtotal cannot be negative"},
        {[](ProductSaleLineFields& f) { f.label = " "; }, "Product line label is required"},
    };
    for (const auto& [change, expected] : cases) {
        ProductSaleLineFields fields = lineFields();
        change(fields);
        EXPECT_EQ(messageOf([&] { SaleLine::product(fields); }), expected);
    }
    const SaleLine line = SaleLine::product(lineFields());
    EXPECT_EQ(line.kind(), SaleLineKind::product);
    EXPECT_EQ(line.subtotalPesos(), 1868); // stored as given, not recomputed
}

// The first call has both a blank label and an amount of 0, and the label is reported. An amount
// of 0 is refused here, unlike the subtotal of a product line.
TEST(SaleLineInvariants, CustomLineChecksLabelBeforeAmount) {
    EXPECT_EQ(messageOf([] { SaleLine::custom("c", "   ", 0); }), "Custom sale line label is required");
    EXPECT_EQ(messageOf([] { SaleLine::custom("c", "Bolsa", 0); }),
              "Custom sale line amount must be positive");
    EXPECT_EQ(messageOf([] { SaleLine::custom("c", "Bolsa", -5); }),
              "Custom sale line amount must be positive");

    const SaleLine line = SaleLine::custom("c", " Bolsa ", 100);
    EXPECT_EQ(line.kind(), SaleLineKind::custom);
    EXPECT_EQ(line.label(), " Bolsa ");
    // These optionals are tested for presence, so even a stored 0 would fail the check. A custom
    // line must leave each of them empty.
    EXPECT_FALSE(line.productId() || line.productTypeSnapshot() || line.stockUnitSnapshot() ||
                 line.quantityNormalized() || line.unitPricePesos() || line.productCodeSnapshot());
}

// A valid cash sale whose figures agree: 1235 rounded by -5 gives 1230, and its one line is worth
// 1235. The cash received may be missing.
SaleFields saleFields() {
    return SaleFields{.id = SaleId("s1"),
                      .occurredAt = {},
                      .paymentMethod = PaymentMethod::cash,
                      .grossTotalPesos = 1235,
                      .cashTotalPesos = 1230,
                      .cashRoundingDeltaPesos = -5,
                      .cashReceivedPesos = std::nullopt,
                      .cancelledAt = std::nullopt,
                      .cancellationStockMode = std::nullopt,
                      .lines = {SaleLine::custom("c", "Varios", 1235)},
                      .cashSessionId = std::nullopt};
}

TEST(SaleInvariants, FirstFailingCheckIsReported) {
    const std::pair<std::function<void(SaleFields&)>, std::string> cases[] = {
        {[](SaleFields&) {}, "<valid>"},
        {[](SaleFields& f) {
             // The line of 1235 and the rounding of -5 are still there, and the sale is valid all
             // the same: the constructor doesn't compare the totals with the lines or with the
             // rounding.
             f.grossTotalPesos = 0;
             f.cashTotalPesos = 0;
         },
         "<valid>"},
        {[](SaleFields& f) {
             f.grossTotalPesos = -1;
             f.lines.clear();
         },
         "Sale total cannot be negative"},
        {[](SaleFields& f) {
             // Both the lines and the cash total are missing, and the lines are reported. The row
             // before shows that a negative total comes ahead of them.
             f.lines.clear();
             f.cashTotalPesos.reset();
         },
         "Sale requires at least one line"},
        {[](SaleFields& f) { f.cashTotalPesos.reset(); }, "Cash sales require a cash total"},
        {[](SaleFields& f) {
             f.paymentMethod = PaymentMethod::card;
             // A cash total of 0 is still present, and a card sale must have none at all.
             f.cashTotalPesos = 0;
         },
         "Non-cash sales cannot have a cash total"},
        {[](SaleFields& f) { f.cancelledAt = Instant{}; }, "Cancelled sales require a stock mode"},
        {[](SaleFields& f) { f.cancellationStockMode = CancellationStockMode::kept; },
         "Non-cancelled sales cannot have a stock mode"},
        {[](SaleFields& f) {
             // The time of cancelling and the stock mode must be both set or both missing; the two
             // rows above set just one and are refused.
             f.cancelledAt = Instant{};
             f.cancellationStockMode = CancellationStockMode::restored;
         },
         "<valid>"},
    };
    for (const auto& [change, expected] : cases) {
        SaleFields fields = saleFields();
        change(fields);
        EXPECT_EQ(messageOf([&] { Sale{fields}; }), expected);
    }
}

TEST(StockMovementInvariants, DeltaThenSnapshot) {
    // Returns new fields on each call, so the edits below work on their own copy. A delta of -3
    // ending at -1 means a stock of 2 before it.
    auto fields = [] {
        return StockMovementFields{.id = "m1",
                                   .productId = ProductId("p1"),
                                   .productNameSnapshot = "Leche entera 1 L",
                                   .reason = StockMovementReason::correction,
                                   .deltaNormalized = -3,
                                   .stockAfterNormalized = -1,
                                   .relatedSaleId = std::nullopt,
                                   .note = std::nullopt,
                                   .occurredAt = {}};
    };
    EXPECT_EQ(messageOf([&] { StockMovement{fields()}; }), "<valid>"); // negative stock after is allowed
    EXPECT_EQ(messageOf([&] {
                  auto f = fields();
                  f.deltaNormalized = 0;
                  // The empty name is a second fault, there to show that the delta is checked
                  // first.
                  f.productNameSnapshot = "";
                  StockMovement{f};
              }),
              "Stock movement delta cannot be zero");
    EXPECT_EQ(messageOf([&] {
                  auto f = fields();
                  // Blanks alone count as a missing name, though the delta of -3 is valid.
                  f.productNameSnapshot = "  ";
                  StockMovement{f};
              }),
              "Stock movement product snapshot is required");
}

TEST(CategoryInvariants, NameIsRequired) {
    EXPECT_EQ(messageOf([] { Category("c1", " "); }), "Category name is required");
    // As with products, the blank at the end is kept; the constructor refuses a blank name but
    // doesn't trim a valid one.
    EXPECT_EQ(Category("c1", "Lácteos ").name(), "Lácteos ");
}

} // namespace
