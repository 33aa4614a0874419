/*
 * Checks manual stock adjustments against a real SQLite store: which changes are accepted, which
 * are refused and in what order, and what is written. An accepted change updates the product's
 * stock and appends one movement; a refused one must leave both as they were. The tests therefore
 * look at the thrown text or the returned movement first, and then reread the tables through the
 * store helpers.
 */
#include "minimarket/application/use_cases/adjust_stock.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The members are built in declaration order, and the later ones depend on the earlier: db refers
// into store, and adjustStock takes its unit of work from db. Reordering them would use a store
// that is not built yet.
class AdjustStockTest : public ::testing::Test {
protected:
    // What a failing adjustment reports, or an empty text when it was stored.
    std::string failureOf(const AdjustStockInput& input) {
        // Exceptions derived from std::exception become text, so one table can mix accepted and
        // refused cases. Anything else thrown escapes and fails the test.
        try {
            adjustStock.call(input);
            return {};
        } catch (const std::exception& error) {
            return errorText(error).toStdString();
        }
    }

    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    AdjustStock adjustStock{db.unitOfWork(), IdGenerator(), Clock()};
};

TEST_F(AdjustStockTest, AppliesTheChangeAndRecordsOneMovement) {
    struct Case {
        ProductType type;
        std::int64_t stock;
        std::int64_t delta;
        StockMovementReason reason;
        std::string failure; // empty when stored
    };
    // The rule looks at the resulting stock, not at the starting stock or the direction. 10 - 10 =
    // 0 is stored and 10 - 11 = -1 is refused. From -3, adding 2 gives -1 and is refused although
    // it improves the figure, while adding 3 reaches 0 and is stored.
    const Case cases[] = {
        {ProductType::standard, 10, -10, StockMovementReason::spoilage, ""},
        {ProductType::standard, 10, -11, StockMovementReason::correction,
         "AdjustmentWouldMakeStockNegativeException"},
        {ProductType::standard, -3, 2, StockMovementReason::replenishment,
         "AdjustmentWouldMakeStockNegativeException"},
        {ProductType::standard, -3, 3, StockMovementReason::replenishment, ""},
        {ProductType::weighed, 1500, 250, StockMovementReason::other, ""},
        {ProductType::standard, 4, 6, StockMovementReason::spoilage,
         ""}, // the sign is not tied to the reason
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stock << " " << c.delta);
        const Product product = seedProduct(db, ProductSeed("Harina").type(c.type).stock(c.stock));
        // The cases share one store, so movements pile up and a refusal is checked against the
        // count just before it.
        const auto movementsBefore = rowCount(db, "stock_movements");

        EXPECT_EQ(failureOf({.productId = product.id(), .delta = c.delta, .reason = c.reason, .note = ""}),
                  c.failure);

        if (!c.failure.empty()) {
            EXPECT_EQ(storedStock(db, product.id()), c.stock);
            EXPECT_EQ(rowCount(db, "stock_movements"), movementsBefore);
            continue;
        }
        EXPECT_EQ(storedStock(db, product.id()), c.stock + c.delta);
        // The newest movement is the last one, which is the row this case has just added.
        const MovementRow movement = storedMovements(db).back();
        EXPECT_EQ(movement.productId, product.id().value());
        EXPECT_EQ(movement.productName, "Harina");
        EXPECT_EQ(movement.reason.toStdString(), storedName(c.reason));
        EXPECT_EQ(movement.delta, c.delta);
        EXPECT_EQ(movement.stockAfter, c.stock + c.delta);
        EXPECT_EQ(movement.relatedSaleId, std::nullopt);
    }
}

TEST_F(AdjustStockTest, RefusalsAndTheirOrder) {
    // A seed without a stock figure gives an untracked product, which the last case relies on.
    const Product untracked = seedProduct(db, ProductSeed("Bolsa"));
    const Product archived = seedProduct(db, ProductSeed("Viejo").stock(5).archived());
    const ProductId missing("no-such-product");
    struct Case {
        ProductId productId;
        std::int64_t delta;
        StockMovementReason reason;
        std::string failure;
    };
    const Case cases[] = {
        // The zero check comes first, and both come before any read (the product need not exist).
        {missing, 0, StockMovementReason::sale, "Adjustment delta cannot be zero"},
        {missing, 5, StockMovementReason::sale, "Manual adjustments cannot use sale or cancellation reasons"},
        {missing, 5, StockMovementReason::saleCancellation,
         "Manual adjustments cannot use sale or cancellation reasons"},
        {missing, 5, StockMovementReason::replenishment, "ProductNotFoundForAdjustmentException"},
        {archived.id(), 5, StockMovementReason::replenishment, "ProductNotFoundForAdjustmentException"},
        {untracked.id(), 5, StockMovementReason::replenishment, "Product does not track stock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        EXPECT_EQ(failureOf({.productId = c.productId, .delta = c.delta, .reason = c.reason, .note = ""}),
                  c.failure);
    }
    // Checked once after the loop: none of the six refusals may have written a movement.
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);
    EXPECT_EQ(storedStock(db, archived.id()), 5);
}

TEST_F(AdjustStockTest, AStockBeyond64BitsIsRefusedAndNothingChanges) {
    const Product rice = seedProduct(db, ProductSeed("Arroz").stock(5));
    // 5 plus the largest 64-bit value does not fit in a signed 64-bit integer, where overflow is
    // undefined behaviour in C++. The sum has to be refused before it is used, with an error
    // different from the negative-stock one.
    EXPECT_EQ(failureOf({.productId = rice.id(),
                         .delta = std::numeric_limits<std::int64_t>::max(),
                         .reason = StockMovementReason::replenishment,
                         .note = ""}),
              "Invalid argument(s): Quantity is out of range");
    EXPECT_EQ(storedStock(db, rice.id()), 5);
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);
}

TEST_F(AdjustStockTest, InvalidStockAdjustmentCarriesItsMessage) {
    try {
        adjustStock.call(
            {.productId = ProductId("x"), .delta = 0, .reason = StockMovementReason::other, .note = ""});
        // ADD_FAILURE records the failure without throwing, so it is reached only if the call
        // returns and the handler below cannot swallow it.
        ADD_FAILURE() << "zero change accepted";
    } catch (const InvalidStockAdjustmentException& error) {
        EXPECT_STREQ(error.what(), "Adjustment delta cannot be zero");
    }
}

TEST_F(AdjustStockTest, NotesAreTrimmedAndBlankMeansNone) {
    const Product product = seedProduct(db, ProductSeed().stock(0));

    const StockMovement trimmed = adjustStock.call({.productId = product.id(),
                                                    .delta = 12,
                                                    .reason = StockMovementReason::replenishment,
                                                    .note = "  Proveedor  "});
    // A note of only spaces and a tab is stored as no note, not as an empty text. The stock goes 0
    // + 12 = 12, then 12 - 2 = 10, the figure expected at the end.
    const StockMovement blank = adjustStock.call(
        {.productId = product.id(), .delta = -2, .reason = StockMovementReason::correction, .note = " \t "});

    EXPECT_EQ(trimmed.note(), QString("Proveedor"));
    EXPECT_EQ(blank.note(), std::nullopt);
    const std::vector<MovementRow> movements = storedMovements(db);
    // Stops the test here if a row is missing, because the lines below index the vector directly.
    ASSERT_EQ(movements.size(), 2U);
    EXPECT_EQ(movements[0].id, trimmed.id());
    EXPECT_EQ(movements[0].note, QString("Proveedor"));
    EXPECT_EQ(movements[1].note, std::nullopt);
    EXPECT_EQ(blank.stockAfterNormalized(), 10);
}

} // namespace
