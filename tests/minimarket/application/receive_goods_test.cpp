/*
 * Records goods receptions through ReceiveGoods on a temporary SQLite store and reads back what
 * they changed. A reception raises the stock of tracked products, moves each product's cost to a
 * weighted average and is stored with its lines and movements, or fails and leaves nothing. Lines
 * take effect in order, so a later line for the same product starts from what the earlier one
 * left. The last test adds FinalizeSale to show that a sale's cost is fixed when it is sold.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/receive_goods.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

class ReceiveGoodsTest : public ::testing::Test {
protected:
    // What a failing reception reports, or an empty text when it was stored.
    std::string failureOf(const ReceiveGoodsInput& input) {
        try {
            receiveGoods.call(input);
            return {};
        } catch (const std::exception& error) {
            // Typed errors come out as their type name alone and an invalid argument as a prefix
            // plus its message, so one string can tell every refusal apart.
            return errorText(error).toStdString();
        }
    }

    // The statement must hold one placeholder and be a plain count, which yields a row even when
    // nothing matches; that is why the result of the step is not looked at.
    std::int64_t count(const char* sql, const QString& parameter) {
        SQLite::Statement query(db.connection(), sql);
        query.bind(1, parameter.toStdString());
        query.executeStep();
        return query.getColumn(0).getInt64();
    }

    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    // Declared last because its initialiser uses the database reference, which in turn needs the
    // store.
    ReceiveGoods receiveGoods{db.unitOfWork(), IdGenerator(), Clock()};
};

TEST_F(ReceiveGoodsTest, StoresTheReceptionRaisesTheStockAndAveragesTheCost) {
    // 10 on hand at 100 and 30 received at 200 make 7000 over 40 units, so the cost becomes 175.
    const Product rice = seedProduct(db, ProductSeed("Arroz").stock(10).cost(100));
    // Weighed costs are per kilogram: 1500 g at 2000 is worth 3000, and 500 g bought for 1500
    // brings it to 4500 for 2 kg, or 2250 per kilogram.
    const Product cheese =
        seedProduct(db, ProductSeed("Queso").type(ProductType::weighed).stock(1500).cost(2000).price(8990));
    const Product bag = seedProduct(db, ProductSeed("Bolsa")); // not tracked, no cost
    const Product sold = seedProduct(db, ProductSeed("Aceite").stock(0).cost(900));

    // Each line states its cost in one of two ways, per unit (per kilogram when weighed) or for
    // the whole line, and the other is worked out from it. Supplier and document number are given
    // with spaces to be trimmed.
    const Reception reception = receiveGoods.call({
        .supplier = QStringLiteral("  Distribuidora Sur  "),
        .documentKind = ReceptionDocumentKind::invoice,
        .documentNumber = QStringLiteral(" 4521 "),
        .lines =
            {
                {.productId = rice.id(), .quantity = 30, .unitCostPesos = 200},
                {.productId = cheese.id(), .quantity = 500, .lineCostPesos = 1500}, // 3 000 per kg
                {.productId = bag.id(), .quantity = 100, .lineCostPesos = 2000},
                {.productId = sold.id(), .quantity = 6, .unitCostPesos = 1100},
            },
    });

    EXPECT_EQ(reception.supplier(), QStringLiteral("Distribuidora Sur"));
    EXPECT_EQ(reception.documentNumber(), QStringLiteral("4521"));
    // The unit costs count times their quantity, 30 × 200 and 6 × 1100; the line costs count as
    // given.
    EXPECT_EQ(reception.totalCostPesos(), 6000 + 1500 + 2000 + 6600);
    EXPECT_EQ(storedStock(db, rice.id()), 40);
    EXPECT_EQ(storedCost(db, rice.id()), 175);
    EXPECT_EQ(storedStock(db, cheese.id()), 2000);
    EXPECT_EQ(storedCost(db, cheese.id()), 2250);
    // Receiving an untracked product does not start tracking it, yet it does give it a cost: 2000
    // for 100 bags is 20 each.
    EXPECT_EQ(storedStock(db, bag.id()), std::nullopt);
    EXPECT_EQ(storedCost(db, bag.id()), 20);
    EXPECT_EQ(storedStock(db, sold.id()), 6);
    EXPECT_EQ(storedCost(db, sold.id()), 1100); // nothing on hand: the received cost

    // One replenishment per tracked line, naming the reception.
    EXPECT_EQ(count("SELECT count(*) FROM stock_movements WHERE related_reception_id = ? AND reason = "
                    "'replenishment'",
                    reception.id()),
              3);
    const std::vector<MovementRow> movements = storedMovements(db);
    // Counts the movements of the whole store: the seeds wrote none and the untracked bag adds
    // none. Cheese is second because movements follow the order of the lines.
    ASSERT_EQ(movements.size(), 3U);
    EXPECT_EQ(movements[1].productId, cheese.id().value());
    EXPECT_EQ(movements[1].delta, 500);
    EXPECT_EQ(movements[1].stockAfter, 2000);

    // Read back as stored.
    const std::optional<Reception> stored = db.receptions()->getById(reception.id());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->lines().size(), 4U);
    // The cost that was not entered is derived: 1500 for 500 g gives 3000 per kilogram here, and
    // 30 units at 200 give the 6000 of the first line.
    EXPECT_EQ(stored->lines()[1].unitCostPesos(), 3000);
    EXPECT_EQ(stored->lines()[1].lineCostPesos(), 1500);
    EXPECT_EQ(stored->lines()[0].lineCostPesos(), 6000);
    EXPECT_EQ(stored->documentKind(), ReceptionDocumentKind::invoice);
    const std::vector<ReceptionSummary> listed = db.receptions()->listRecent();
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].lineCount, 4);
    EXPECT_EQ(listed[0].totalCostPesos, reception.totalCostPesos());
}

TEST_F(ReceiveGoodsTest, AProductOnSeveralLinesAveragesWithWhatTheLinesBeforeLeft) {
    const Product rice = seedProduct(db, ProductSeed("Arroz").stock(10).cost(100));
    // If the second line averaged with the seeded 10 at 100 instead of the first line's result,
    // the cost would come out near 67 and not 100.
    receiveGoods.call({.supplier = QStringLiteral("A"),
                       .lines = {{.productId = rice.id(), .quantity = 10, .unitCostPesos = 200},
                                 {.productId = rice.id(), .quantity = 20, .unitCostPesos = 50}}});
    // 20 at 150, then 20 at 50: 100.
    EXPECT_EQ(storedStock(db, rice.id()), 40);
    EXPECT_EQ(storedCost(db, rice.id()), 100);
}

TEST_F(ReceiveGoodsTest, AFailingLineLeavesNothingOfTheReception) {
    const Product rice = seedProduct(db, ProductSeed("Arroz").stock(10).cost(100));
    const Product archived = seedProduct(db, ProductSeed("Viejo").stock(1).archived());
    struct Case {
        const char* what;
        ReceiveGoodsInput input;
        std::string failure;
    };
    // Each case breaks one rule. Two of them put a valid line of rice before the bad one, so there
    // is something to undo. Giving both costs is refused even when they agree, as 5 units at 1 and
    // a line of 5 do.
    const Case cases[] = {
        {"no lines", {.supplier = QStringLiteral("A"), .lines = {}}, "EmptyReceptionException"},
        {"a quantity of 0",
         {.supplier = QStringLiteral("A"),
          .lines = {{.productId = rice.id(), .quantity = 5, .unitCostPesos = 1},
                    {.productId = rice.id(), .quantity = 0, .unitCostPesos = 1}}},
         "InvalidReceptionLineException"},
        {"no cost",
         {.supplier = QStringLiteral("A"), .lines = {{.productId = rice.id(), .quantity = 5}}},
         "InvalidReceptionLineException"},
        {"both costs",
         {.supplier = QStringLiteral("A"),
          .lines = {{.productId = rice.id(), .quantity = 5, .unitCostPesos = 1, .lineCostPesos = 5}}},
         "InvalidReceptionLineException"},
        {"a negative cost",
         {.supplier = QStringLiteral("A"),
          .lines = {{.productId = rice.id(), .quantity = 5, .unitCostPesos = -1}}},
         "InvalidReceptionLineException"},
        {"an archived product after a good line",
         {.supplier = QStringLiteral("A"),
          .lines = {{.productId = rice.id(), .quantity = 5, .unitCostPesos = 1},
                    {.productId = archived.id(), .quantity = 5, .unitCostPesos = 1}}},
         "ProductNotFoundForReceptionException"},
        {"a blank supplier",
         {.supplier = QStringLiteral("   "),
          .lines = {{.productId = rice.id(), .quantity = 5, .unitCostPesos = 1}}},
         "Invalid argument(s): Reception supplier is required"},
    };
    // The cases can share one store and still be checked against zero, because none of them may
    // leave a row or touch the rice.
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf(c.input), c.failure) << c.what;
        EXPECT_EQ(storedStock(db, rice.id()), 10) << c.what;
        EXPECT_EQ(storedCost(db, rice.id()), 100) << c.what;
        EXPECT_EQ(rowCount(db, "receptions"), 0) << c.what;
        EXPECT_EQ(rowCount(db, "reception_lines"), 0) << c.what;
        EXPECT_EQ(rowCount(db, "stock_movements"), 0) << c.what;
    }
}

TEST_F(ReceiveGoodsTest, SuppliersAreProposedOnceEachTheLastOneFirst) {
    const Product rice = seedProduct(db, ProductSeed("Arroz").stock(10));
    // One supplier comes twice, with another in between: it must be listed once, at the place of
    // its later reception, so ahead of Agrosuper.
    for (const char* supplier :
         {"Distribuidora Sur", "Agrosuper", "Distribuidora Sur", "Lácteos del Valle"}) {
        receiveGoods.call({.supplier = QString::fromUtf8(supplier),
                           .lines = {{.productId = rice.id(), .quantity = 1, .unitCostPesos = 10}}});
    }
    EXPECT_EQ(db.receptions()->listSuppliers(),
              (std::vector<QString>{QStringLiteral("Lácteos del Valle"), QStringLiteral("Distribuidora Sur"),
                                    QStringLiteral("Agrosuper")}));
}

TEST_F(ReceiveGoodsTest, ASaleKeepsTheCostItWasSoldAtWhateverComesAfter) {
    const Product rice = seedProduct(db, ProductSeed("Arroz").stock(10).cost(100).price(1290));
    const Product bread =
        seedProduct(db, ProductSeed("Pan").type(ProductType::weighed).stock(5000).cost(1000));
    const Product gum = seedProduct(db, ProductSeed("Chicle").stock(10)); // no cost
    FinalizeSale finalize(db.unitOfWork(), IdGenerator(), Clock());
    // Sold before the reception below, while rice still costs 100. The four lines cover a unit
    // cost, a cost per kilogram, a product without a cost and a custom line.
    const Sale sale = finalize.call({
        .productLines = {{.productId = rice.id(), .quantity = 2},
                         {.productId = bread.id(), .quantity = 333},
                         {.productId = gum.id(), .quantity = 1}},
        .customLines = {{.label = QStringLiteral("Varios"), .amountPesos = 500}},
        .paymentMethod = PaymentMethod::card,
        .cashReceivedPesos = std::nullopt,
    });
    receiveGoods.call({.supplier = QStringLiteral("A"),
                       .lines = {{.productId = rice.id(), .quantity = 8, .unitCostPesos = 1000}}});

    // Read only after the reception, so a cost looked up through the product would show the new
    // average instead of 100.
    const std::optional<Sale> stored = db.sales()->getById(sale.id());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lines()[0].unitCostPesos(), 100);
    EXPECT_EQ(stored->lines()[0].costPesos(), 200);
    EXPECT_EQ(stored->lines()[1].costPesos(), 333); // 333 g at 1 000 per kg
    // An unknown cost stays empty and does not become 0, which would pass for a sale that is all
    // profit. The last line is the custom one, which has no product to take a cost from.
    EXPECT_EQ(stored->lines()[2].costPesos(), std::nullopt);
    EXPECT_EQ(stored->lines()[3].costPesos(), std::nullopt);
    EXPECT_EQ(storedCost(db, rice.id()), 550); // 8 left at 100 and 8 received at 1 000
}

} // namespace
