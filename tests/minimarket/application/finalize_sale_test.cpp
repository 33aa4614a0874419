/*
 * Sells through FinalizeSale against a temporary SQLite store and judges the result by reading the
 * database back, not just by the returned Sale. Each test seeds its products, calls the use case
 * with product and custom lines, then checks stock, sales, sale lines and stock movements. The
 * rule behind the refusal tests is that a sale is stored whole or leaves no trace, whichever line
 * or payment rule fails. The rest pin down pricing, cash rounding, line order and the order in
 * which identifiers are drawn.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The quantity is in the product's own stock unit: pieces for a standard product, grams for a
// weighed one. So 600 of a weighed product is 600 g, while its price is per kilogram.
ProductSaleLineInput lineOf(const Product& product, std::int64_t quantity) {
    return {.productId = product.id(), .quantity = quantity};
}

// Card is the neutral choice for tests about lines and stock: the total is not rounded and no
// received cash may be given.
FinalizeSaleInput cardSale(std::vector<ProductSaleLineInput> productLines,
                           std::vector<CustomSaleLineInput> customLines = {}) {
    return {.productLines = std::move(productLines),
            .customLines = std::move(customLines),
            .paymentMethod = PaymentMethod::card,
            .cashReceivedPesos = std::nullopt};
}

class FinalizeSaleTest : public ::testing::Test {
protected:
    // Counts whole tables, so it only holds in a test where no earlier sale succeeded. Seeding a
    // product with stock does not disturb it, because the seeds write no movement.
    void expectNothingSold() {
        EXPECT_EQ(rowCount(db, "sales"), 0);
        EXPECT_EQ(rowCount(db, "sale_lines"), 0);
        EXPECT_EQ(rowCount(db, "stock_movements"), 0);
    }

    TempStore store;
    // Members are initialised in the order declared: the store must exist before this reference is
    // bound to it, and the use case below takes its unit of work from the reference.
    SqliteMinimarketDatabase& db = *store;
    FinalizeSale finalizeSale{db.unitOfWork(), IdGenerator(), Clock()};
};

TEST_F(FinalizeSaleTest, EmptySaleIsRefused) {
    // Empty here means neither product lines nor custom lines; a sale with custom lines alone is
    // accepted, as a later test shows.
    EXPECT_THROW(finalizeSale.call(cardSale({})), EmptySaleException);
    expectNothingSold();
}

TEST_F(FinalizeSaleTest, SecondWeighedLineRunningOutUndoesTheWholeSale) {
    const Product cheese = seedProduct(db, ProductSeed("Queso").type(ProductType::weighed).stock(1000));
    const Product bread = seedProduct(db, ProductSeed("Pan").stock(10));

    // Each 600 g line fits in the 1000 g on hand when looked at alone; together they need 1200.
    // The first leaves 400, so the second must fail, which a check against the starting stock
    // would miss.
    EXPECT_THROW(finalizeSale.call(cardSale({lineOf(bread, 2), lineOf(cheese, 600), lineOf(cheese, 600)},
                                            {{.label = "Bolsa", .amountPesos = 50}})),
                 InsufficientStockException);

    // Back to the seeded figures, not the 400 and 8 that the lines before the failing one would
    // have left.
    EXPECT_EQ(storedStock(db, cheese.id()), 1000);
    EXPECT_EQ(storedStock(db, bread.id()), 10);
    expectNothingSold();
}

TEST_F(FinalizeSaleTest, StockMayReachZeroButNeverGoBelow) {
    struct Case {
        std::int64_t stock;
        std::int64_t quantity;
        bool sold;
    };
    // 5 - 5 = 0 is still a sale, 5 - 6 = -1 is not. The third product already starts below zero,
    // and selling even one more is refused.
    for (const Case c : {Case{5, 5, true}, Case{5, 6, false}, Case{-1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "stock " << c.stock << ", quantity " << c.quantity);
        const Product product = seedProduct(db, ProductSeed().stock(c.stock));
        // The cases share one store and the first one does store a sale, so a refusal is measured
        // against the count just before it and not against zero.
        const auto salesBefore = rowCount(db, "sales");
        if (c.sold) {
            finalizeSale.call(cardSale({lineOf(product, c.quantity)}));
            EXPECT_EQ(storedStock(db, product.id()), c.stock - c.quantity);
        } else {
            EXPECT_THROW(finalizeSale.call(cardSale({lineOf(product, c.quantity)})),
                         InsufficientStockException);
            EXPECT_EQ(storedStock(db, product.id()), c.stock);
            EXPECT_EQ(rowCount(db, "sales"), salesBefore);
        }
    }
}

TEST_F(FinalizeSaleTest, OneMovementPerTrackedLineAndNoneForUntrackedProducts) {
    const Product rice = seedProduct(db, ProductSeed("Arroz").stock(10));
    const Product coffee =
        seedProduct(db, ProductSeed("Café en grano").type(ProductType::weighed).stock(2000));
    const Product bag = seedProduct(db, ProductSeed("Bolsa").price(20)); // untracked

    // Rice appears twice with another product between, so its movements must stay separate, one
    // per line, and not be merged into a single -5. The 500 bags would need stock if the product
    // were tracked; untracked, they sell freely.
    const Sale sale = finalizeSale.call(
        cardSale({lineOf(rice, 3), lineOf(bag, 500), lineOf(rice, 2), lineOf(coffee, 750)}));

    EXPECT_EQ(storedStock(db, rice.id()), 5);
    EXPECT_EQ(storedStock(db, coffee.id()), 1250);
    // An untracked product has no stock figure at all, which is different from a stock of 0.
    EXPECT_EQ(storedStock(db, bag.id()), std::nullopt);
    const std::vector<MovementRow> movements = storedMovements(db);
    // The loop below uses the same index for both lists, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(movements.size(), 3U);
    // The second line of the same product sees the stock the first one left.
    const std::vector<std::tuple<QString, std::int64_t, std::int64_t>> expected = {
        {rice.id().value(), -3, 7}, {rice.id().value(), -2, 5}, {coffee.id().value(), -750, 1250}};
    // The time is read as raw text, since the movements must carry exactly the sale's own
    // timestamp and not one taken a moment later for each line.
    SQLite::Statement saleTime(db.connection(), "SELECT occurred_at FROM sales WHERE id = ?");
    saleTime.bind(1, sale.id().value().toStdString());
    ASSERT_TRUE(saleTime.executeStep());
    // Movements are expected in the order of the sale's lines, with the bag's line skipped: rice
    // 10 to 7, rice 7 to 5, coffee 2000 to 1250.
    for (std::size_t i = 0; i < movements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(movements[i].productId, std::get<0>(expected[i]));
        EXPECT_EQ(movements[i].delta, std::get<1>(expected[i]));
        EXPECT_EQ(movements[i].stockAfter, std::get<2>(expected[i]));
        EXPECT_EQ(movements[i].reason, "sale");
        EXPECT_EQ(movements[i].relatedSaleId, sale.id().value());
        EXPECT_EQ(movements[i].note, std::nullopt);
        EXPECT_EQ(movements[i].occurredAt.toStdString(), saleTime.getColumn(0).getString());
    }
    EXPECT_EQ(movements[2].productName, "Café en grano");
}

TEST_F(FinalizeSaleTest, OnlyCustomLinesTouchNoProduct) {
    // Never put in the sale; it is there to show that a tracked product keeps its stock when only
    // custom lines are sold.
    const Product rice = seedProduct(db, ProductSeed().stock(10));

    // The spaces around the label are trimmed before the line is built, so both the returned sale
    // and the stored one show the bare text.
    const Sale sale = finalizeSale.call(cardSale({}, {{.label = "  Recarga  ", .amountPesos = 2000}}));

    ASSERT_EQ(sale.lines().size(), 1U);
    EXPECT_EQ(sale.lines()[0].kind(), SaleLineKind::custom);
    EXPECT_EQ(sale.lines()[0].label(), "Recarga");
    EXPECT_EQ(storedStock(db, rice.id()), 10);
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);
    EXPECT_EQ(db.sales()->getById(sale.id())->lines()[0].label(), "Recarga");
}

TEST_F(FinalizeSaleTest, ATotalBeyond64BitsIsRefusedAndNothingIsSold) {
    const Product rice = seedProduct(db, ProductSeed("Arroz").price(1000).stock(10));
    // One such amount fits in a signed 64-bit integer, whose maximum is about 9.22e18, but two add
    // up to 1e19. Each line is therefore valid by itself and only the sum goes out of range.
    const std::int64_t half = 5'000'000'000'000'000'000;
    try {
        finalizeSale.call(cardSale({lineOf(rice, 1)}, {{.label = "Uno", .amountPesos = half},
                                                       {.label = "Dos", .amountPesos = half}}));
        ADD_FAILURE() << "the sale was stored";
    } catch (const InvalidArgument& error) {
        EXPECT_STREQ(error.what(), "Amount is out of range");
    }
    // The rice line is valid and comes first, so its stock would show 9 if the refusal came
    // without undoing it.
    EXPECT_EQ(storedStock(db, rice.id()), 10);
    expectNothingSold();
}

TEST_F(FinalizeSaleTest, LinesArePricedFromTheStoreNotTheCart) {
    struct Case {
        ProductType type;
        std::int64_t quantity;
        std::int64_t price;
        std::int64_t subtotal;
    };
    // Weighed lines cost grams times price per kilogram over 1000, with halves rounded up: 1250 ×
    // 3990 / 1000 = 4987.5 gives 4988, and 1500 × 1001 / 1000 = 1501.5 gives 1502. Standard lines
    // are a plain product: 3 × 1190 = 3570.
    for (const Case c :
         {Case{ProductType::weighed, 1250, 3990, 4988}, Case{ProductType::weighed, 1500, 1001, 1502},
          Case{ProductType::standard, 3, 1190, 3570}}) {
        SCOPED_TRACE(c.subtotal);
        // The cart saw price 1; the stored price changed afterwards.
        const Product product = seedProduct(db, ProductSeed().type(c.type).price(1));
        // The new price goes in as text, hence the cast to an integer. The update bypasses the
        // product object, which still holds the price of 1.
        execSql(db, "UPDATE products SET sale_price_pesos = CAST(? AS INTEGER) WHERE id = ?",
                {QString::number(c.price), product.id().value()});

        const Sale sale = finalizeSale.call(cardSale({lineOf(product, c.quantity)}));

        // Read back from the store, so the line is shown to keep the price it was sold at along
        // with the subtotal.
        const Sale stored = *db.sales()->getById(sale.id());
        EXPECT_EQ(stored.grossTotalPesos(), c.subtotal);
        EXPECT_EQ(stored.lines()[0].unitPricePesos(), c.price);
        EXPECT_EQ(stored.lines()[0].subtotalPesos(), c.subtotal);
        EXPECT_EQ(stored.lines()[0].quantityNormalized(), c.quantity);
    }
}

TEST_F(FinalizeSaleTest, ASaleIsStoredOnlyAtTheTotalTheCashierWasShown) {
    const Product bread = seedProduct(db, ProductSeed("Pan").price(1236).stock(5));
    // Same line as the card sale, only paid in cash, so any difference in the total comes from
    // cash rounding alone.
    FinalizeSaleInput cash = cardSale({lineOf(bread, 2)});
    cash.paymentMethod = PaymentMethod::cash;

    // Shown at the price the cart had; the store now gives 2 472, rounded to 2 470 in cash.
    for (auto [input, shown, stored] : {std::tuple(cardSale({lineOf(bread, 2)}), 2470, 2472),
                                        std::tuple(cash, 2472, 2470), std::tuple(cash, 2000, 2470)}) {
        SCOPED_TRACE(shown);
        try {
            // The second argument is the total the cashier saw. It is compared with what this
            // payment method really charges: a card sale shown the rounded 2470 fails against
            // 2472, and a cash sale shown the unrounded 2472 fails against 2470.
            finalizeSale.call(input, shown);
            ADD_FAILURE() << "sold at another total than the one shown";
        } catch (const ChargedTotalChangedException& error) {
            EXPECT_EQ(error.storedTotalPesos(), stored);
        }
        // No attempt in the loop may succeed, so the tables stay empty throughout and plain zero
        // counts are enough.
        expectNothingSold();
        EXPECT_EQ(storedStock(db, bread.id()), 5);
    }
    // The same cash sale goes through once the shown total matches, which proves the refusals came
    // from the total and from nothing else in the input.
    EXPECT_EQ(finalizeSale.call(cash, 2470).cashTotalPesos(), 2470);
}

TEST_F(FinalizeSaleTest, CashRoundingAndReceivedCash) {
    // One payment and what must come of it. In a case with a failure the last two fields are not
    // looked at.
    struct Case {
        PaymentMethod method;
        std::int64_t gross;
        std::optional<std::int64_t> received;
        std::string failure; // empty when the sale is stored
        std::optional<std::int64_t> cashTotal;
        std::int64_t delta;
    };
    // Cash goes to the nearest ten with a final 5 going down: 1235 gives 1230 (-5), 1236 gives
    // 1240 (+4). Received cash is held against the rounded total, so 1230 pays for 1235 while 1229
    // does not. Card and transfer have no cash total and refuse any received amount, even the
    // exact 1236 or 0.
    const Case cases[] = {
        {PaymentMethod::cash, 1235, std::nullopt, "", 1230, -5},
        {PaymentMethod::cash, 1236, std::nullopt, "", 1240, 4},
        {PaymentMethod::cash, 1240, std::nullopt, "", 1240, 0},
        {PaymentMethod::cash, 1235, 1230, "", 1230, -5},
        {PaymentMethod::cash, 1235, 5000, "", 1230, -5},
        {PaymentMethod::cash, 1235, 1229, "InsufficientCashReceivedException", std::nullopt, 0},
        {PaymentMethod::card, 1236, std::nullopt, "", std::nullopt, 0},
        {PaymentMethod::transfer, 1236, std::nullopt, "", std::nullopt, 0},
        {PaymentMethod::card, 1236, 1236, "InvalidPaymentException", std::nullopt, 0},
        {PaymentMethod::transfer, 1236, 0, "InvalidPaymentException", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << storedName(c.method) << " " << c.gross << " received " << c.received.value_or(-1));
        const auto salesBefore = rowCount(db, "sales");
        // A single custom line sets the gross total directly, with no product price or weight in
        // between.
        const FinalizeSaleInput input{.productLines = {},
                                      .customLines = {{.label = "Varios", .amountPesos = c.gross}},
                                      .paymentMethod = c.method,
                                      .cashReceivedPesos = c.received};
        if (!c.failure.empty()) {
            try {
                finalizeSale.call(input);
                ADD_FAILURE() << "no failure";
            } catch (const TypedError& error) {
                // For these errors the text is the name of the exception type, so one string
                // comparison checks which refusal came.
                EXPECT_EQ(error.what(), c.failure);
            }
            EXPECT_EQ(rowCount(db, "sales"), salesBefore);
            continue;
        }
        const Sale sale = finalizeSale.call(input);
        const Sale stored = *db.sales()->getById(sale.id());
        EXPECT_EQ(stored.paymentMethod(), c.method);
        EXPECT_EQ(stored.grossTotalPesos(), c.gross);
        EXPECT_EQ(stored.cashTotalPesos(), c.cashTotal);
        EXPECT_EQ(stored.cashRoundingDeltaPesos(), c.delta);
        // What was handed over is stored as given: 5000 stays 5000 and is not cut down to the 1230
        // owed.
        EXPECT_EQ(stored.cashReceivedPesos(), c.received);
        EXPECT_FALSE(stored.cancelledAt().has_value());
    }
}

TEST_F(FinalizeSaleTest, ProductLinesComeBeforeCustomLinesInStoredOrder) {
    const Product water = seedProduct(db, ProductSeed("Agua").code("780001"));
    const Product ham = seedProduct(db, ProductSeed("Jamón").type(ProductType::weighed).price(9990));

    const Sale sale = finalizeSale.call(
        cardSale({lineOf(water, 2), lineOf(ham, 250)}, {{.label = "Recarga", .amountPesos = 1000}}));

    // Reads the columns directly, because the order and the product snapshots are what is being
    // checked as stored.
    SQLite::Statement read(db.connection(),
                           "SELECT line_order, kind, label, product_code_snapshot, product_type_snapshot, "
                           "stock_unit_snapshot FROM sale_lines WHERE sale_id = ? ORDER BY line_order");
    read.bind(1, sale.id().value().toStdString());
    std::vector<std::string> rows;
    while (read.executeStep()) {
        std::string row = std::to_string(read.getColumn(0).getInt()) + " " + read.getColumn(1).getString() +
                          " " + read.getColumn(2).getString();
        // The three snapshot columns may be NULL, written as a dash: the ham has no code, and a
        // custom line has no code, type or unit.
        for (int column = 3; column <= 5; ++column) {
            row += ' ';
            row += read.getColumn(column).isNull() ? std::string("-") : read.getColumn(column).getString();
        }
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"0 product Agua 780001 standard unit",
                                              "1 product Jamón - weighed gram", "2 custom Recarga - - -"}));
    // Two waters at the seed's default price of 1000, then 250 g of ham at 9990 per kilogram,
    // 2497.5 rounded up to 2498, then the custom 1000.
    EXPECT_EQ(sale.grossTotalPesos(), 2000 + 2498 + 1000);
}

TEST_F(FinalizeSaleTest, IdentifiersAreDrawnSaleThenLineByLine) {
    QRandomGenerator random(42);
    FinalizeSale seeded(db.unitOfWork(), IdGenerator(random), Clock());
    // A second generator with the same seed replays the identifiers the sale will draw. It has to
    // be separate, since drawing the expected ones from the first would advance the sequence.
    QRandomGenerator sameSeed(42);
    IdGenerator expected(sameSeed);
    const Product tracked = seedProduct(db, ProductSeed().stock(5));
    const Product untracked = seedProduct(db, ProductSeed());

    const Sale sale = seeded.call(
        cardSale({lineOf(tracked, 1), lineOf(untracked, 1)}, {{.label = "Varios", .amountPesos = 100}}));

    // The draws run sale, first line, that line's movement, second line, custom line. The
    // untracked product draws none for a movement. One draw more, or two swapped, would shift the
    // identifiers that follow and fail here.
    EXPECT_EQ(sale.id().value(), expected.newUuid());
    EXPECT_EQ(sale.lines()[0].id(), expected.newUuid());
    EXPECT_EQ(storedMovements(db).at(0).id, expected.newUuid());
    EXPECT_EQ(sale.lines()[1].id(), expected.newUuid());
    EXPECT_EQ(sale.lines()[2].id(), expected.newUuid());
}

TEST_F(FinalizeSaleTest, ABadLineAfterAGoodOneUndoesTheGoodOne) {
    const Product good = seedProduct(db, ProductSeed("Leche").stock(10));
    const Product archived = seedProduct(db, ProductSeed("Viejo").stock(10).archived());
    const Product free = seedProduct(db, ProductSeed("Muestra").price(0).stock(10));

    // Every attempt in this test starts with the same valid line of milk, so there is always
    // something to undo when the second line fails.
    EXPECT_THROW(finalizeSale.call(cardSale({lineOf(good, 1), lineOf(good, 0)})), InvalidSaleLineException);
    // The archived product has stock enough, so the refusal can only come from its being archived;
    // it is reported just like an identifier that does not exist.
    EXPECT_THROW(finalizeSale.call(cardSale({lineOf(good, 1), lineOf(archived, 1)})),
                 ProductNotFoundException);
    EXPECT_THROW(
        finalizeSale.call(cardSale({lineOf(good, 1), {.productId = ProductId("missing"), .quantity = 1}})),
        ProductNotFoundException);
    // A zero-peso line is refused by the store itself.
    EXPECT_ANY_THROW(finalizeSale.call(cardSale({lineOf(good, 1), lineOf(free, 1)})));
    try {
        // A label of spaces alone is empty once trimmed. Custom lines come after product lines, so
        // the milk is again ahead of the failure.
        finalizeSale.call(cardSale({lineOf(good, 1)}, {{.label = "   ", .amountPesos = 10}}));
        ADD_FAILURE() << "blank label accepted";
    } catch (const InvalidArgument& error) {
        EXPECT_STREQ(error.what(), "Custom sale line label is required");
    }

    // Five refused sales of one milk each, and the stock is still the seeded 10.
    EXPECT_EQ(storedStock(db, good.id()), 10);
    EXPECT_EQ(storedStock(db, free.id()), 10);
    expectNothingSold();
}

TEST_F(FinalizeSaleTest, ProductArchivedAfterItWasPutInTheCartIsNotSold) {
    const Product product = seedProduct(db, ProductSeed().stock(10));
    // Copying updated_at gives archived_at a value already in the stored time format. The product
    // object in hand is now out of date, as a cart's would be.
    execSql(db, "UPDATE products SET archived_at = updated_at WHERE id = ?", {product.id().value()});

    EXPECT_THROW(finalizeSale.call(cardSale({lineOf(product, 1)})), ProductNotFoundException);
    expectNothingSold();
}

} // namespace
