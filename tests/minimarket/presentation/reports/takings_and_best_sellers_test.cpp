/*
 * Tests two views built on the sales data: the bars of the takings chart and the list of best
 * sellers. The chart functions take a summary list with the positions of one report group, and
 * their bars are compared with the figures of the same groups. The best sellers are gathered by a
 * task that works through the sales and product controllers, and are compared with SQL run on the
 * same store. For that, a store is filled with plain SQL whose rows leave room for mistakes:
 * shuffled lines, cancelled sales, and products that lack stock or are archived.
 */
#include "minimarket/domain/errors.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/reports/best_sellers_job.h"
#include "minimarket/presentation/reports/sales_report.h"
#include "minimarket/presentation/reports/takings_chart_data.h"
#include "support/finish_task.h"
#include "support/sale_test_data.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>

namespace {

// Around local midnight in Santiago (UTC-3 in November and December), newest first.
std::vector<Sale> someSales() {
    // The first two sales share the UTC date 15 December, but only the first is on that day in
    // local time. As it is cancelled, the newest day with a group is the 14th.
    return {
        cancelled(saleAt("2026-12-15T03:10:00Z", PaymentMethod::card, 5000)), // 15 Dec 00:10, cancelled
        saleAt("2026-12-15T02:30:00Z", PaymentMethod::cash, 1236),            // 14 Dec 23:30, charged 1240
        saleAt("2026-12-14T15:40:00Z", PaymentMethod::card, 1000),            // 14 Dec 12:40
        saleAt("2026-12-14T15:00:00Z", PaymentMethod::transfer, 700),         // 14 Dec 12:00
        saleAt("2026-12-01T02:59:00Z", PaymentMethod::transfer, 300),         // 30 Nov 23:59
    };
}

} // namespace

// The bars are the report's own groups: a month's days add up to the daily rows, a day's hours to its
// row, cancelled sales in neither.
TEST(TakingsChartData, BarsAreTheFiguresOfTheReportGroups) {
    const SaleSummaryList sales = summaryList(someSales());
    const std::vector<ReportGroup> days = groupSales(sales, ReportPeriod::day);
    const std::vector<ReportGroup> months = groupSales(sales, ReportPeriod::month);
    ASSERT_EQ(months.front().key, QDate(2026, 12, 1));

    // The positions must come from a grouping of this same list; the key tells which month, and so
    // how many bars.
    const std::vector<std::int64_t> perDay =
        takingsPerDay(sales, months.front().positions, months.front().key);
    ASSERT_EQ(perDay.size(), 31U);
    for (const ReportGroup& day : days) {
        // The sale of 30 November has a daily group too, but no bar in December.
        if (day.key.month() == 12) {
            EXPECT_EQ(perDay[static_cast<std::size_t>(day.key.day() - 1)], day.figures.charged)
                << day.key.day();
        }
    }
    std::vector<std::int64_t> expected(31, 0);
    // Bars count from zero, so the 14th is at index 13. The cash sale enters with the 1240
    // charged, not with its gross of 1236.
    expected[13] = 1240 + 1000 + 700;
    EXPECT_EQ(perDay, expected);

    const ReportGroup& december14 = days.front();
    ASSERT_EQ(december14.key, QDate(2026, 12, 14));
    std::array<std::int64_t, 24> hours{};
    // Hours are local: 12:00 and 12:40 share a bar, 1000 + 700, and 23:30 has its own.
    hours[12] = 1700;
    hours[23] = 1240;
    EXPECT_EQ(takingsPerHour(sales, december14.positions), hours);
}

namespace {

// A store written by another program: plain SQL, lines written apart from their sales and out of order,
// products sold by the unit and by weight, free-amount lines, cancelled sales, sales in the months
// around the one asked for.
struct ForeignStore {
    TempStore store;
    // In the order of the product table below, so that the product number of a line is an index
    // into it.
    std::vector<std::string> productIds;

    ForeignStore() {
        SQLite::Database& db = store->connection();
        struct ProductRow {
            const char* name;
            bool weighed;
            std::int64_t price;
            std::optional<std::int64_t> stock;
            bool archived;
        };
        // The columns are name, sold by weight, price, stock and archived. The last three rows
        // must stay out of the unsold list for different reasons: no stock left, stock not
        // tracked, and archived with 9 in stock.
        const ProductRow products[] = {
            {"Pan amasado", false, 200, 40, false},   {"Palta Hass", true, 5990, 3000, false},
            {"Leche entera", false, 1090, 12, false}, {"Queso gauda", true, 12990, 800, false},
            {"Bebida 1,5 L", false, 1890, 24, false}, {"Té Ceylán", false, 2490, 5, false},
            {"Fósforos", false, 300, 0, false},       {"Harina", false, 1500, std::nullopt, false},
            {"Detergente", false, 3990, 9, true},
        };
        for (const ProductRow& p : products) {
            const std::string id = "product-" + std::to_string(productIds.size());
            // Prepared anew for each product, so a parameter that is not bound below is NULL: the
            // stock of an untracked product and the archive date of an active one.
            SQLite::Statement insert(db,
                                     "INSERT INTO products (id, name, code, product_type, stock_unit, "
                                     "sale_price_pesos, stock_tracking, stock_on_hand, stock_threshold, "
                                     "archived_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                     "NULL, ?, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')");
            insert.bind(1, id);
            insert.bind(2, p.name);
            insert.bind(3, "78" + std::to_string(1000 + productIds.size()));
            insert.bind(4, p.weighed ? "weighed" : "standard");
            insert.bind(5, p.weighed ? "gram" : "unit");
            insert.bind(6, p.price);
            insert.bind(7, p.stock ? 1 : 0);
            if (p.stock) {
                insert.bind(8, *p.stock);
            }
            if (p.archived) {
                insert.bind(9, "2026-02-01T00:00:00.000Z");
            }
            insert.exec();
            productIds.push_back(id);
        }

        struct LineRow {
            std::string saleId;
            int order;
            int product; // -1: a free amount
            std::int64_t quantity;
            std::int64_t subtotal;
        };
        std::vector<LineRow> lines;
        // The seed fixes the amounts and quantities. The order that std::shuffle gives may differ
        // between standard libraries, but no expected sum depends on it.
        std::mt19937 random(23);
        SQLite::Transaction transaction(db);
        // In steps of nine hours, sale 46 falls at 06:10 UTC on 1 November and sale 125 at 21:10
        // on the 30th. So 80 sales are in the month asked for, 11 of them cancelled.
        for (int s = 0; s < 240; ++s) {
            const std::string id = "sale-" + std::to_string(s);
            // From mid October to mid December, every few hours.
            const QDateTime at =
                QDateTime(QDate(2026, 10, 15), QTime(0, 0), Qt::UTC).addSecs(s * 9 * 3600 + 600);
            std::int64_t gross = 0;
            const int lineCount = 1 + static_cast<int>(random() % 3);
            for (int l = 0; l < lineCount; ++l) {
                // Gives -1 to 6, which leaves out the untracked product at index 7 as well.
                const int product = static_cast<int>(random() % 8) - 1; // never the archived one
                const bool weighed = product == 1 || product == 3;
                const std::int64_t quantity = weighed ? 100 + static_cast<std::int64_t>(random() % 900)
                                                      : 1 + static_cast<std::int64_t>(random() % 4);
                // Drawn apart from quantity and price, so amounts come out right only if the
                // stored subtotals are summed; multiplying quantity by price would give other
                // totals.
                const std::int64_t subtotal =
                    product < 0 ? 500 : 100 + static_cast<std::int64_t>(random() % 5000);
                lines.push_back({id, l, product, quantity, subtotal});
                gross += subtotal;
            }
            const bool isCancelled = s % 7 == 3;
            SQLite::Statement sale(
                db, "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, "
                    "cash_rounding_delta_pesos, cancelled_at, cancellation_stock_mode, sale_number) "
                    "VALUES (?, ?, ?, ?, 0, ?, ?, (SELECT coalesce(max(sale_number), 0) + 1 FROM sales))");
            sale.bind(1, id);
            // Always UTC and always the same width, so that comparing these strings as text puts
            // them in order of time, as the November condition of the test needs.
            sale.bind(2, at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString());
            sale.bind(3, s % 2 == 0 ? "card" : "transfer");
            sale.bind(4, gross);
            // For other sales both parameters stay unbound and are stored as NULL.
            if (isCancelled) {
                sale.bind(5,
                          at.addSecs(60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString());
                sale.bind(6, "kept");
            }
            sale.exec();
        }
        std::shuffle(lines.begin(), lines.end(), random);
        // Ids are given after the shuffle, so neither the id nor the order of insertion says which
        // sale a line belongs to or where it stands in it; only sale_id and line_order do.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const LineRow& line = lines[i];
            // Selecting from a single row with a left join yields one line even when no product
            // matches. A free amount then gets NULL for the product columns and Varios as its
            // label, while a product line copies name, code, type and price from the product.
            SQLite::Statement insert(
                db, "INSERT INTO sale_lines (id, sale_id, line_order, kind, product_id, label, "
                    "product_code_snapshot, product_type_snapshot, stock_unit_snapshot, "
                    "quantity_normalized, unit_price_pesos, subtotal_pesos) "
                    "SELECT ?, ?, ?, ?, p.id, COALESCE(p.name, 'Varios'), p.code, "
                    "p.product_type, p.stock_unit, ?, p.sale_price_pesos, ? "
                    "FROM (SELECT 1) LEFT JOIN products p ON p.id = ?");
            insert.bind(1, "line-" + std::to_string(i));
            insert.bind(2, line.saleId);
            insert.bind(3, line.order);
            insert.bind(4, line.product < 0 ? "custom" : "product");
            if (line.product >= 0) {
                // A free amount has no quantity, and the unbound parameter stores NULL.
                insert.bind(5, line.quantity);
            }
            insert.bind(6, line.subtotal);
            insert.bind(7, line.product < 0 ? std::string()
                                            : productIds[static_cast<std::size_t>(line.product)]);
            insert.exec();
        }
        transaction.commit();
    }
};

} // namespace

// The best sellers of November against the same sums worked out by SQL on the file.
TEST(BestSellers, AgreeWithAnIndependentSumOverAForeignWrittenStore) {
    ForeignStore foreign;
    // Both controllers work on the open store that the SQL below queries, and they must outlive
    // the task, which is given pointers to them.
    MinimarketSalesController sales(*foreign.store);
    MinimarketProductController products(*foreign.store);
    const BestSellersOutcome outcome =
        finish(bestSellersOf(&sales, &products, ReportRange::month(QDate(2026, 11, 1))));
    // Fatal, because the result is dereferenced next; the message carries the failure that came in
    // its place.
    ASSERT_TRUE(outcome.bestSellers) << errorText(outcome.failure).toStdString();
    const BestSellers& best = *outcome.bestSellers;

    // November in Santiago (UTC-3): from 03:00 UTC on the 1st to 03:00 UTC on 1 December.
    SQLite::Database& db = foreign.store->connection();
    // Shared by the three queries below, each of which must call the sales table s. The upper
    // bound is excluded, so a sale at local midnight on 1 December belongs to December.
    const char* const inNovember =
        "s.cancelled_at IS NULL AND s.occurred_at >= '2026-11-01T03:00:00.000Z' AND "
        "s.occurred_at < '2026-12-01T03:00:00.000Z'";
    SQLite::Statement gross(db,
                            std::string("SELECT SUM(gross_total_pesos) FROM sales s WHERE ") + inNovember);
    ASSERT_TRUE(gross.executeStep());
    EXPECT_EQ(best.grossPesos, gross.getColumn(0).getInt64());

    std::map<std::string, std::pair<std::int64_t, std::int64_t>> expected; // quantity, amount
    // Free amounts are left out here but are part of the gross above.
    SQLite::Statement sums(
        db, std::string("SELECT l.product_id, SUM(l.quantity_normalized), SUM(l.subtotal_pesos) "
                        "FROM sale_lines l JOIN sales s ON s.id = l.sale_id "
                        "WHERE l.kind = 'product' AND ") +
                inNovember + " GROUP BY l.product_id");
    while (sums.executeStep()) {
        expected[sums.getColumn(0).getString()] = {sums.getColumn(1).getInt64(),
                                                   sums.getColumn(2).getInt64()};
    }
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> tallied;
    for (const ProductSales& sold : best.byAmount) {
        tallied[sold.productId.toStdString()] = {sold.quantity, sold.amountPesos};
        // The share is of the whole gross, free amounts included, so the shares of the products
        // can add up to less than 1.
        EXPECT_DOUBLE_EQ(sold.share,
                         static_cast<double>(sold.amountPesos) / static_cast<double>(best.grossPesos));
    }
    // Comparing whole maps also catches a product that is missing or that should not be there.
    EXPECT_EQ(tallied, expected);
    // Keeps the comparison from passing on two nearly empty maps.
    ASSERT_GE(expected.size(), 5U);

    // Most pesos first; by quantity, the products sold by the unit before those by weight.
    EXPECT_TRUE(std::is_sorted(
        best.byAmount.begin(), best.byAmount.end(),
        [](const ProductSales& a, const ProductSales& b) { return a.amountPesos > b.amountPesos; }));
    // Grams and units cannot be ranked against each other: 900 g of cheese would come before 4
    // loaves. The unit therefore decides first and the quantity only within the same unit.
    EXPECT_TRUE(std::is_sorted(
        best.byQuantity.begin(), best.byQuantity.end(), [](const ProductSales& a, const ProductSales& b) {
            return a.unit != b.unit ? a.unit == StockUnit::unit : a.quantity > b.quantity;
        }));
    EXPECT_EQ(best.byQuantity.size(), best.byAmount.size());

    // With stock, active, and sold nothing in November.
    std::vector<QString> expectedUnsold;
    // A NULL stock is not greater than 0, so untracked products drop out along with those at zero.
    // The names are compared as a list, so their order counts as well.
    SQLite::Statement unsold(db,
                             std::string("SELECT name FROM products p WHERE archived_at IS NULL AND "
                                         "stock_on_hand > 0 AND NOT EXISTS (SELECT 1 FROM sale_lines l JOIN "
                                         "sales s ON s.id = l.sale_id WHERE l.product_id = p.id AND ") +
                                 inNovember + ") ORDER BY name");
    while (unsold.executeStep()) {
        expectedUnsold.push_back(QString::fromStdString(unsold.getColumn(0).getString()));
    }
    std::vector<QString> unsoldNames;
    for (const Product& product : best.unsold) {
        unsoldNames.push_back(product.name());
    }
    EXPECT_EQ(unsoldNames, expectedUnsold);
}

// A period without a sold product: every product with stock is unsold; free amounts still count in the
// gross of the period.
TEST(BestSellers, APeriodWithoutProductsListsEveryStockedProductAsUnsold) {
    TempStore store;
    // At 15:00 UTC it is noon in Santiago, well inside the day asked for. The sale brings in 1500
    // pesos without naming a product.
    storeSales(*store, {saleAt("2026-11-10T15:00:00Z", PaymentMethod::card, 1500)});
    const Product milk = seedProduct(*store, ProductSeed(QStringLiteral("Leche")).stock(3));
    // Unsold as well, but with nothing in stock it must not be listed, which leaves the milk
    // alone.
    seedProduct(*store, ProductSeed(QStringLiteral("Sin stock")).stock(0));
    MinimarketSalesController sales(*store);
    MinimarketProductController products(*store);
    const BestSellersOutcome outcome =
        finish(bestSellersOf(&sales, &products, ReportRange::day(QDate(2026, 11, 10))));
    ASSERT_TRUE(outcome.bestSellers);
    EXPECT_EQ(outcome.bestSellers->grossPesos, 1500);
    EXPECT_TRUE(outcome.bestSellers->byAmount.empty());
    // Fatal, as the next line reads the first element.
    ASSERT_EQ(outcome.bestSellers->unsold.size(), 1U);
    EXPECT_EQ(outcome.bestSellers->unsold[0].id(), milk.id());
}
