/*
 * Checks the profit side of the sales report against figures obtained another way. One test fills
 * a temporary store with random sales through a separate SQLite connection, then compares the
 * report's days with sums that SQL works out from the same rows. The other two make sales through
 * the application's own use case and compare with amounts small enough to check by hand.
 * Throughout, cost comes from the sale line and not from the product, and a line without a cost
 * stays out of the margin but inside the gross and the profit.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/update_product.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/presentation/reports/sales_report.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QCoro/QCoroTask>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <random>

namespace {

// The profit figures of every local day (America/Santiago, UTC-3 in December), newest first, as an
// independent sum over the stored rows: the cost of each line worked out in SQL from its kept unit cost.
struct DayRow {
    std::string day;
    std::int64_t gross;
    std::int64_t cost;
    // Gross of the lines that carry a cost, the base of the margin; gross above also takes in the
    // lines without one.
    std::int64_t costedGross;
    std::int64_t withoutCost;
};

std::vector<DayRow> daysBySql(SQLite::Database& db) {
    // The join repeats a sale once per line, so summing its gross here would count a three-line
    // sale three times; the subquery sums over sales alone. A weighed cost is per 1000 grams, and
    // adding 500 before the integer division rounds halves up: 250 g at 5002 is 1250500, which
    // gives 1251. The fixed shift of three hours holds for December dates only.
    SQLite::Statement query(db, R"sql(
SELECT date(s.occurred_at, '-3 hours') AS day,
  (SELECT sum(gross_total_pesos) FROM sales t
    WHERE t.cancelled_at IS NULL AND date(t.occurred_at, '-3 hours') = date(s.occurred_at, '-3 hours')),
  sum(CASE WHEN l.unit_cost_pesos IS NULL THEN 0
           WHEN l.product_type_snapshot = 'weighed' THEN (l.quantity_normalized * l.unit_cost_pesos + 500) / 1000
           ELSE l.quantity_normalized * l.unit_cost_pesos END),
  sum(CASE WHEN l.unit_cost_pesos IS NULL THEN 0 ELSE l.subtotal_pesos END),
  sum(l.unit_cost_pesos IS NULL)
FROM sales s JOIN sale_lines l ON l.sale_id = s.id
WHERE s.cancelled_at IS NULL
GROUP BY day ORDER BY day DESC)sql");
    std::vector<DayRow> days;
    while (query.executeStep()) {
        days.push_back({query.getColumn(0).getString(), query.getColumn(1).getInt64(),
                        query.getColumn(2).getInt64(), query.getColumn(3).getInt64(),
                        query.getColumn(4).getInt64()});
    }
    return days;
}

SaleSummaryList loadSales(SqliteMinimarketDatabase& db) {
    // Blocks in an event loop until the coroutine has finished, so that the tests can stay plain
    // functions.
    return QCoro::waitFor(db.salesHistory().load());
}

// Sales over ten days of December written by another program in plain SQL: product lines by the unit and
// by weight, with a cost or without, free lines, cash and card, some cancelled.
void writeForeignSales(SQLite::Database& db, std::mt19937& random) {
    // A sale's lines go in before the sale itself, because its gross is known only once they are
    // summed; the transaction makes both appear together.
    SQLite::Transaction transaction(db);
    db.exec("INSERT INTO products (id, name, product_type, stock_unit, sale_price_pesos, stock_tracking,"
            " created_at, updated_at) VALUES ('u', 'Arroz', 'standard', 'unit', 1290, 0,"
            " '2024-12-01T00:00:00Z', '2024-12-01T00:00:00Z'),"
            " ('w', 'Queso', 'weighed', 'gram', 8990, 0, '2024-12-01T00:00:00Z', '2024-12-01T00:00:00Z')");
    // The subquery runs at each insert, so sale numbers follow on from the highest one present,
    // starting at 1 in an empty table.
    SQLite::Statement sale(
        db,
        "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos,"
        " cash_total_pesos, cash_rounding_delta_pesos, cancelled_at, cancellation_stock_mode, sale_number)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, (SELECT coalesce(max(sale_number), 0) + 1 FROM sales))");
    SQLite::Statement line(
        db, "INSERT INTO sale_lines (id, sale_id, line_order, kind, product_id, label,"
            " product_type_snapshot, stock_unit_snapshot, quantity_normalized, unit_price_pesos,"
            " subtotal_pesos, unit_cost_pesos) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < 400; ++i) {
        const std::string id = std::to_string(i) + "s";
        std::int64_t gross = 0;
        const int lines = 1 + int(random() % 4);
        for (int order = 0; order < lines; ++order) {
            // 0 is a free line, 1 a weighed one and 2 to 4 are sold by the unit, so three lines in
            // five on average are rice.
            const unsigned kind = random() % 5;
            line.bind(1, std::to_string(order) + "-" + id);
            line.bind(2, id);
            line.bind(3, order);
            std::int64_t subtotal = 0;
            if (kind == 0) {
                subtotal = 100 + random() % 2000;
                line.bind(4, "custom");
                line.bind(5);
                line.bind(6, "Varios");
                // Type, stock unit, quantity and unit price. Resetting a statement keeps its
                // bindings, so each NULL has to be bound, or the values of the previous product
                // line would be written again.
                for (int column = 7; column <= 10; ++column) {
                    line.bind(column);
                }
                line.bind(12);
            } else {
                const bool weighed = kind == 1;
                const std::int64_t quantity = weighed ? 50 + random() % 2000 : 1 + random() % 5;
                const std::int64_t price = weighed ? 8990 : 1290;
                // Grams times the price per kilo, halves rounded up: 250 g at 8990 is 2247.5 and
                // becomes 2248.
                subtotal = weighed ? (quantity * price + 500) / 1000 : quantity * price;
                line.bind(4, "product");
                line.bind(5, weighed ? "w" : "u");
                line.bind(6, weighed ? "Queso" : "Arroz");
                line.bind(7, weighed ? "weighed" : "standard");
                line.bind(8, weighed ? "gram" : "unit");
                line.bind(9, quantity);
                line.bind(10, price);
                // Costs changed as the days went; a fifth of the lines were sold before there was one.
                if (random() % 5 == 0) {
                    line.bind(12);
                } else {
                    line.bind(12, static_cast<std::int64_t>(weighed ? 5000 + random() % 1000
                                                                    : 700 + random() % 300));
                }
            }
            line.bind(11, subtotal);
            line.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            line.reset();
            gross += subtotal;
        }
        // Across midnight local time, so that the day of some sales differs from their UTC date.
        const int day = 1 + i / 40;
        // With i / 40 from 0 to 9, the UTC dates run from 2 to 11 December. An hour of 0, 1 or 2
        // puts the sale on the local day before, so the report can show eleven days, 1 December
        // included.
        const int hour = int(random() % 24);
        char occurredAt[32];
        std::snprintf(occurredAt, sizeof occurredAt, "2024-12-%02dT%02d:%02d:00Z", day + 1, hour,
                      int(random() % 60));
        const bool cash = random() % 2 == 0;
        const std::int64_t cashTotal = cashRoundedTotal(gross);
        const bool cancelled = random() % 10 == 0;
        sale.bind(1, id);
        sale.bind(2, occurredAt);
        sale.bind(3, cash ? "cash" : "card");
        sale.bind(4, gross);
        if (cash) {
            sale.bind(5, cashTotal);
        } else {
            sale.bind(5);
        }
        // What rounding adds to the gross, negative when the cash total is the lower of the two.
        sale.bind(6, cash ? cashTotal - gross : 0);
        // The date and the stock mode are set together or are both NULL.
        if (cancelled) {
            sale.bind(7, "2024-12-20T00:00:00Z");
            sale.bind(8, "kept");
        } else {
            sale.bind(7);
            sale.bind(8);
        }
        sale.exec();
        sale.reset();
    }
    // Without this call the destructor of the transaction would roll every row back.
    transaction.commit();
}

TEST(ProfitReport, ProfitPerDayIsWhatAnIndependentSumOverTheStoredRowsGives) {
    TempStore store;
    // A fixed seed gives the same draws on every run, so a failure can be repeated.
    std::mt19937 random(2212);
    {
        // Opened in a block of its own, so that this connection is closed before the store's
        // connection reads the rows.
        SQLite::Database other(store.path().toStdString(), SQLite::OPEN_READWRITE);
        writeForeignSales(other, random);
    }
    const std::vector<DayRow> expected = daysBySql(store->connection());
    ASSERT_GE(expected.size(), 10U);

    const std::vector<ReportGroup> days = groupSales(loadSales(*store), ReportPeriod::day);
    // Fatal on purpose: the loop uses one index for both lists.
    ASSERT_EQ(days.size(), expected.size());
    std::int64_t without = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const ReportFigures& figures = days[i].figures;
        const DayRow& row = expected[i];
        SCOPED_TRACE(row.day);
        EXPECT_EQ(days[i].key.toString(Qt::ISODate).toStdString(), row.day);
        EXPECT_EQ(figures.gross, row.gross);
        EXPECT_EQ(figures.cost, row.cost);
        // Profit takes the net of the whole gross, uncosted lines included, while the margin below
        // divides by the net of the costed lines alone.
        EXPECT_EQ(figures.profit(), netOfGross(row.gross) - row.cost);
        EXPECT_EQ(figures.linesWithoutCost, row.withoutCost);
        const std::int64_t costedNet = netOfGross(row.costedGross);
        // The margin is optional and is dereferenced on the next line, so the test must stop here
        // if it is empty.
        ASSERT_TRUE(figures.margin());
        EXPECT_DOUBLE_EQ(*figures.margin(), double(costedNet - row.cost) / double(costedNet));
        without += row.withoutCost;
    }
    // Guards the data: if no line lacked a cost, the counts compared above would be zero on both
    // sides and show nothing.
    EXPECT_GT(without, 0);

    // The month is the sum of its days.
    const std::vector<ReportGroup> months = groupSales(loadSales(*store), ReportPeriod::month);
    // The earliest UTC date is 2 December, so going back three hours cannot reach November.
    ASSERT_EQ(months.size(), 1U);
    std::int64_t cost = 0;
    for (const DayRow& row : expected) {
        cost += row.cost;
    }
    EXPECT_EQ(months[0].figures.cost, cost);
}

TEST(ProfitReport, ACostEditedAfterASaleLeavesThatDaysProfitAsItWas) {
    TempStore store;
    const Product rice = seedProduct(*store, ProductSeed("Arroz").price(1190).cost(600).stock(50));
    FinalizeSale finalize(store->unitOfWork(), IdGenerator(), Clock());
    finalize.call({.productLines = {{.productId = rice.id(), .quantity = 3}},
                   .customLines = {},
                   .paymentMethod = PaymentMethod::card,
                   .cashReceivedPesos = std::nullopt});
    // A copy, since the vector of groups is a temporary. Three units at 1190 are 3570 gross, 3000
    // net; less 3 × 600 of cost that leaves 1200, a margin of 0.4.
    const ReportFigures before = groupSales(loadSales(*store), ReportPeriod::day).at(0).figures;
    EXPECT_EQ(before.cost, 1800);
    EXPECT_EQ(before.profit(), 3000 - 1800);
    EXPECT_DOUBLE_EQ(*before.margin(), 0.4);

    UpdateProduct(store->unitOfWork(), IdGenerator(), Clock())
        .call({.productId = rice.id(),
               .name = rice.name(),
               .code = std::nullopt,
               .salePricePesos = 1190,
               .stockThreshold = std::nullopt,
               .categoryIds = {},
               .stockTracking = std::nullopt,
               .countedStock = std::nullopt,
               .costPesos = 900});
    // Shows that the edit reached the product. Only then does an unchanged 1800 below mean that
    // the cost was kept with the line; taken from the product it would be 2700.
    EXPECT_EQ(storedCost(*store, rice.id()), 900);
    EXPECT_EQ(groupSales(loadSales(*store), ReportPeriod::day).at(0).figures.cost, 1800);
    // Read afresh from the file, too.
    store.reopen();
    const ReportFigures after = groupSales(loadSales(*store), ReportPeriod::day).at(0).figures;
    EXPECT_EQ(after.cost, 1800);
    EXPECT_EQ(after.profit(), before.profit());
}

TEST(ProfitReport, LinesWithoutACostAreCountedAndLeftOutOfTheMargin) {
    TempStore store;
    const Product rice = seedProduct(*store, ProductSeed("Arroz").price(1190).cost(600).stock(50));
    const Product gum = seedProduct(*store, ProductSeed("Chicle").price(238).stock(50));
    FinalizeSale finalize(store->unitOfWork(), IdGenerator(), Clock());
    finalize.call(
        {.productLines = {{.productId = rice.id(), .quantity = 1}, {.productId = gum.id(), .quantity = 5}},
         .customLines = {{.label = QStringLiteral("Varios"), .amountPesos = 1190}},
         .paymentMethod = PaymentMethod::card,
         .cashReceivedPesos = std::nullopt});
    finalize.call({.productLines = {{.productId = gum.id(), .quantity = 1}},
                   .customLines = {},
                   .paymentMethod = PaymentMethod::card,
                   .cashReceivedPesos = std::nullopt});

    const ReportFigures figures = groupSales(loadSales(*store), ReportPeriod::day).at(0).figures;
    // Lines are counted, not units or products: the five gums are one, the free amount another and
    // the gum of the second sale the third.
    EXPECT_EQ(figures.linesWithoutCost, 3);
    EXPECT_EQ(figures.cost, 600);
    EXPECT_EQ(figures.costedGross, 1190);
    // Over the rice alone: net 1 000, cost 600. Counting the rest as pure profit would read 80 %.
    EXPECT_DOUBLE_EQ(*figures.margin(), 0.4);
    // The gross of 3808 is 3200 net, so the profit is 2600, uncosted lines included.
    EXPECT_EQ(figures.profit(), netOfGross(1190 + 1190 + 1190 + 238) - 600);

    // With no cost at all there is no margin to show.
    ReportFigures none;
    // Only the gross is set and costedGross is left as it was, so the margin has nothing to divide
    // by even though there were sales.
    none.gross = 1190;
    none.linesWithoutCost = 1;
    EXPECT_FALSE(none.margin());
}

} // namespace
