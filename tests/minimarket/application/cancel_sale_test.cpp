/*
 * Checks how a finished sale is cancelled, with real sales made through FinalizeSale so that stock
 * and movements start from what a sale truly leaves behind. Cancelling marks the sale in either
 * mode; the restored mode also puts the sold quantities back and records a movement for each line
 * it restores, while the kept mode leaves stock alone. Each test sells, sometimes edits the
 * products directly in the database, cancels, and then rereads the stored rows.
 */
#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

class CancelSaleTest : public ::testing::Test {
protected:
    // Finalizes a cash sale and returns it. Product lines keep the order given, which matters to
    // the tests that compare the order of movements.
    Sale sell(std::vector<std::pair<Product, std::int64_t>> productLines,
              std::vector<CustomSaleLineInput> customLines = {}) {
        FinalizeSaleInput input{.productLines = {},
                                .customLines = std::move(customLines),
                                .paymentMethod = PaymentMethod::cash,
                                .cashReceivedPesos = std::nullopt};
        // Each pair becomes its own line, so the same product given twice is not merged.
        for (const auto& [product, quantity] : productLines) {
            input.productLines.push_back({.productId = product.id(), .quantity = quantity});
        }
        return finalizeSale.call(input);
    }

    // Rereads the sale from the database, so expectations cover what was saved and not just the
    // object a use case returned.
    std::optional<Sale> stored(const Sale& sale) { return db.sales()->getById(sale.id()); }

    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    FinalizeSale finalizeSale{db.unitOfWork(), IdGenerator(), Clock()};
    CancelSale cancelSale{db.unitOfWork(), IdGenerator(), Clock()};
};

TEST_F(CancelSaleTest, UnknownSaleIsNotFound) {
    const Product product = seedProduct(db, ProductSeed().stock(10));
    const Sale sale = sell({{product, 2}});

    EXPECT_THROW(cancelSale.call({.saleId = SaleId("missing"), .stockMode = CancellationStockMode::restored}),
                 SaleNotFoundException);
    // The failed call must not touch the other sale: it stays open and the stock stays at 10 - 2 =
    // 8.
    EXPECT_FALSE(stored(sale)->cancelledAt().has_value());
    EXPECT_EQ(storedStock(db, product.id()), 8);
}

TEST_F(CancelSaleTest, KeptMarksTheSaleAndLeavesStockAsSold) {
    const Product product = seedProduct(db, ProductSeed().stock(10));
    const Sale sale = sell({{product, 3}}, {{.label = "Bolsa", .amountPesos = 50}});
    // The sale has already recorded its own movement, so the count is taken after it to isolate
    // what the cancellation adds.
    const auto movementsAfterSale = rowCount(db, "stock_movements");

    const Sale cancelled = cancelSale.call({.saleId = sale.id(), .stockMode = CancellationStockMode::kept});

    EXPECT_TRUE(cancelled.cancelledAt().has_value());
    EXPECT_EQ(cancelled.cancellationStockMode(), CancellationStockMode::kept);
    const Sale reread = *stored(sale);
    EXPECT_EQ(reread.cancelledAt(), cancelled.cancelledAt());
    EXPECT_EQ(reread.cancellationStockMode(), CancellationStockMode::kept);
    // A cancelled sale keeps its amounts and lines.
    EXPECT_EQ(reread.grossTotalPesos(), sale.grossTotalPesos());
    EXPECT_EQ(reread.cashTotalPesos(), sale.cashTotalPesos());
    // One product line and one custom line.
    EXPECT_EQ(reread.lines().size(), 2U);
    EXPECT_EQ(storedStock(db, product.id()), 7);
    EXPECT_EQ(rowCount(db, "stock_movements"), movementsAfterSale);
}

TEST_F(CancelSaleTest, RestoredAddsTheSoldQuantityOnTopOfThePresentStock) {
    const Product product = seedProduct(db, ProductSeed("Arroz").stock(10));
    const Sale sale = sell({{product, 3}});
    // Replenished since the sale: 7 + 3.
    execSql(db, "UPDATE products SET stock_on_hand = 10 WHERE id = ?", {product.id().value()});

    const Sale cancelled =
        cancelSale.call({.saleId = sale.id(), .stockMode = CancellationStockMode::restored});

    // The quantity is added to the stock found at cancellation time: 10 + 3 = 13. Writing back the
    // figure from before the sale would give 10 and lose the replenishment.
    EXPECT_EQ(storedStock(db, product.id()), 13);
    const std::vector<MovementRow> movements = storedMovements(db);
    ASSERT_EQ(movements.size(), 2U);
    // movements[0] belongs to the sale itself; the restoration follows it.
    const MovementRow& restoration = movements[1];
    EXPECT_EQ(restoration.productId, product.id().value());
    EXPECT_EQ(restoration.reason, "saleCancellation");
    EXPECT_EQ(restoration.delta, 3);
    EXPECT_EQ(restoration.stockAfter, 13);
    EXPECT_EQ(restoration.relatedSaleId, sale.id().value());
    EXPECT_EQ(restoration.note, std::nullopt);
    // The store holds a single sale, so the query needs no WHERE clause.
    SQLite::Statement cancelledAt(db.connection(), "SELECT cancelled_at, cancellation_stock_mode FROM sales");
    ASSERT_TRUE(cancelledAt.executeStep());
    // The movement and the sale must carry the very same timestamp text, so one moment has to
    // serve for the whole cancellation.
    EXPECT_EQ(restoration.occurredAt.toStdString(), cancelledAt.getColumn(0).getString());
    EXPECT_EQ(cancelledAt.getColumn(1).getString(), "restored");
    EXPECT_EQ(cancelled.cancellationStockMode(), CancellationStockMode::restored);
}

TEST_F(CancelSaleTest, RestoredSkipsArchivedAndUntrackedProductsAndUsesThePresentName) {
    const Product renamed = seedProduct(db, ProductSeed("Azucar").stock(10));
    const Product archived = seedProduct(db, ProductSeed("Galletas").stock(10));
    const Product untracked = seedProduct(db, ProductSeed("Pan").stock(10));
    const Product weighed = seedProduct(db, ProductSeed("Queso").type(ProductType::weighed).stock(2000));
    // Four product lines in a deliberate order plus a custom one. After the sale the stocks are 9,
    // 8, 9 and 1250.
    const Sale sale = sell({{archived, 1}, {renamed, 2}, {untracked, 1}, {weighed, 750}},
                           {{.label = "Varios", .amountPesos = 100}});
    // The products change after the sale, so the cancellation has to look at their present state
    // and not at what held when they were sold.
    execSql(db, "UPDATE products SET name = ? WHERE id = ?",
            {QStringLiteral("Azúcar rubia"), renamed.id().value()});
    execSql(db, "UPDATE products SET archived_at = updated_at WHERE id = ?", {archived.id().value()});
    execSql(db, "UPDATE products SET stock_tracking = 0, stock_on_hand = NULL WHERE id = ?",
            {untracked.id().value()});
    const std::size_t movementsAfterSale = storedMovements(db).size();

    cancelSale.call({.saleId = sale.id(), .stockMode = CancellationStockMode::restored});

    EXPECT_TRUE(stored(sale)->cancelledAt().has_value());
    // The archived product stays at 9. The renamed one goes 8 + 2 = 10 and the weighed one 1250 +
    // 750 = 2000.
    EXPECT_EQ(storedStock(db, archived.id()), 9);
    EXPECT_EQ(storedStock(db, renamed.id()), 10);
    EXPECT_EQ(storedStock(db, weighed.id()), 2000);
    const std::vector<MovementRow> movements = storedMovements(db);
    // Only two of the five lines add a movement, and these come in the order of the sale's lines.
    ASSERT_EQ(movements.size(), movementsAfterSale + 2);
    EXPECT_EQ(movements[movementsAfterSale].productId, renamed.id().value());
    EXPECT_EQ(movements[movementsAfterSale].productName, "Azúcar rubia");
    EXPECT_EQ(movements[movementsAfterSale + 1].productId, weighed.id().value());
    EXPECT_EQ(movements[movementsAfterSale + 1].delta, 750);
}

TEST_F(CancelSaleTest, AProductOnTwoLinesIsRestoredTwice) {
    const Product product = seedProduct(db, ProductSeed().stock(10));
    const Sale sale = sell({{product, 2}, {product, 3}});
    ASSERT_EQ(storedStock(db, product.id()), 5);

    cancelSale.call({.saleId = sale.id(), .stockMode = CancellationStockMode::restored});

    EXPECT_EQ(storedStock(db, product.id()), 10);
    const std::vector<MovementRow> movements = storedMovements(db);
    // Two movements from the sale and two from the cancellation. Each line is restored in turn on
    // top of the one before: 5 + 2 = 7, then 7 + 3 = 10.
    ASSERT_EQ(movements.size(), 4U);
    EXPECT_EQ(movements[2].delta, 2);
    EXPECT_EQ(movements[2].stockAfter, 7);
    EXPECT_EQ(movements[3].delta, 3);
    EXPECT_EQ(movements[3].stockAfter, 10);
}

TEST_F(CancelSaleTest, RestoringACustomOnlySaleChangesOnlyTheSale) {
    const Sale sale = sell({}, {{.label = "Recarga", .amountPesos = 1000}});

    cancelSale.call({.saleId = sale.id(), .stockMode = CancellationStockMode::restored});

    // The requested mode is saved even though there was no product to restore.
    EXPECT_EQ(stored(sale)->cancellationStockMode(), CancellationStockMode::restored);
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);
}

TEST_F(CancelSaleTest, ASecondCancellationIsRefusedAndChangesNothing) {
    const Product product = seedProduct(db, ProductSeed().stock(10));
    const Sale sale = sell({{product, 4}});
    const Sale first = cancelSale.call({.saleId = sale.id(), .stockMode = CancellationStockMode::kept});

    // The second call asks for the other mode, so a wrongly accepted cancellation would show in
    // the mode, in the stock (10 instead of 6) and in an extra movement.
    EXPECT_THROW(cancelSale.call({.saleId = sale.id(), .stockMode = CancellationStockMode::restored}),
                 SaleAlreadyCancelledException);

    const Sale reread = *stored(sale);
    EXPECT_EQ(reread.cancellationStockMode(), CancellationStockMode::kept);
    EXPECT_EQ(reread.cancelledAt(), first.cancelledAt());
    EXPECT_EQ(storedStock(db, product.id()), 6);
    // The one movement is the sale's own.
    EXPECT_EQ(rowCount(db, "stock_movements"), 1);
}

} // namespace
