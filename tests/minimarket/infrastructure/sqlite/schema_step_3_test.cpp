/*
 * Checks how sales are numbered when a version-1 store is upgraded and when new sales follow. The
 * first test writes two different version-1 files, takes checksums, opens each as a store and
 * compares the rows, the numbers and the order in which the sales history lists them, then makes
 * one more sale through FinalizeSale after reopening. The second makes sales in a new store around
 * a failed sale, a VACUUM and a copy, and expects an unbroken 1, 2, 3. Numbers follow the order in
 * which the sales were stored, not their times.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/infrastructure/sqlite/initial_schema.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/finish_task.h"
#include "support/store_test_data.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

// The columns every table had at version 1.
const std::map<std::string, std::string> versionOneColumns{
    {"store_settings", "key, value"},
    {"categories", "id, name, created_at"},
    {"products", "id, name, code, product_type, stock_unit, sale_price_pesos, stock_tracking, stock_on_hand, "
                 "stock_threshold, archived_at, created_at, updated_at"},
    {"product_categories", "product_id, category_id"},
    {"sales", "id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos, "
              "cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, cancellation_stock_mode"},
    {"sale_lines", "id, sale_id, line_order, kind, product_id, label, product_code_snapshot, "
                   "product_type_snapshot, stock_unit_snapshot, quantity_normalized, unit_price_pesos, "
                   "subtotal_pesos"},
    {"stock_movements", "id, product_id, product_name_snapshot, reason, delta_normalized, "
                        "stock_after_normalized, related_sale_id, note, occurred_at"},
};

// A checksum of every table's version-1 columns, each value quoted as SQL writes it, rows by rowid.
std::map<std::string, QByteArray> checksums(SQLite::Database& connection) {
    // Meant to be called once before and once after the upgrade. It reads the fixed version-1
    // columns, so a new column such as sale_number has no effect on the result.
    std::map<std::string, QByteArray> sums;
    for (const auto& [table, columns] : versionOneColumns) {
        std::string quoted;
        for (const QString& column : QString::fromStdString(columns).split(QStringLiteral(", "))) {
            // Joins the columns into one SQL expression: "key, value" becomes quote(key) || ',' ||
            // quote(value). quote() writes NULL as the bare word and text within apostrophes, so
            // NULL, 'NULL', 1 and '1' stay distinct. Without it, a single NULL would turn the
            // whole joined row into NULL.
            quoted += (quoted.empty() ? "quote(" : " || ',' || quote(") + column.toStdString() + ")";
        }
        // The rowid sets the order but is not hashed, so a change in the sequence of the rows
        // shows while a mere renumbering of rowids would not.
        SQLite::Statement rows(connection, "SELECT " + quoted + " FROM " + table + " ORDER BY rowid");
        QCryptographicHash hash(QCryptographicHash::Sha256);
        while (rows.executeStep()) {
            hash.addData(QByteArray::fromStdString(rows.getColumn(0).getString() + "\n"));
        }
        sums[table] = hash.result().toHex();
    }
    return sums;
}

// Pairs each sale with its number in stored order. It works on an upgraded store only, as version
// 1 has no sale_number column. A sale left without a number would read as 0 and so fail the
// comparison.
std::vector<std::pair<std::string, std::int64_t>> numbersByRow(SQLite::Database& connection) {
    SQLite::Statement rows(connection, "SELECT id, sale_number FROM sales ORDER BY rowid");
    std::vector<std::pair<std::string, std::int64_t>> numbers;
    while (rows.executeStep()) {
        numbers.emplace_back(rows.getColumn(0).getString(), rows.getColumn(1).getInt64());
    }
    return numbers;
}

// A version-1 store as the program of that version left it: its schema, a shop, a product and two
// sales made through it, in the order they happened.
void writeAsVersionOneProgram(SQLite::Database& file) {
    // One transaction covers the schema, the rows and the version. If a statement throws, COMMIT
    // is never reached and closing the connection discards the rest.
    file.exec("BEGIN");
    createInitialSchema(file);
    // The inserts without a column list depend on the number and order of the version-1 columns,
    // so they fit only the schema created just above. The sale is worked out in full: 250 g at
    // 5990 a kilo is 1497.5, stored as 1498, paid as 1500 in cash with a rounding of 2.
    file.exec(R"sql(
INSERT INTO store_settings (key, value) VALUES ('store_name', 'Don Pepe');
INSERT INTO products VALUES ('p1', 'Palta Hass', 'A1', 'weighed', 'gram', 5990, 1, 1250, 500, NULL,
  '2024-03-01T10:00:00.000Z', '2024-03-05T10:00:00.000Z');
INSERT INTO sales VALUES ('s-a', '2024-03-05T10:00:00.000Z', 'cash', 1498, 1500, 2, 2000, NULL, NULL);
INSERT INTO sale_lines VALUES ('l-a', 's-a', 0, 'product', 'p1', 'Palta Hass', 'A1', 'weighed', 'gram',
  250, 5990, 1498);
INSERT INTO stock_movements VALUES ('m-a', 'p1', 'Palta Hass', 'sale', -250, 1250, 's-a', NULL,
  '2024-03-05T10:00:00.000Z');
INSERT INTO sales VALUES ('s-b', '2024-03-05T11:00:00.000Z', 'card', 700, NULL, 0, NULL,
  '2024-03-05T12:00:00.000Z', 'kept');
INSERT INTO sale_lines VALUES ('l-b', 's-b', 0, 'custom', NULL, 'Recarga', NULL, NULL, NULL, NULL, NULL, 700);
PRAGMA user_version = 1;
)sql");
    file.exec("COMMIT");
}

// A version-1 file written by another program (a spreadsheet import, the sqlite3 shell): its default
// rollback journal, sales stored out of the order they happened in, lines of one sale among another's,
// and row numbers with gaps.
void writeAsAnotherProgram(SQLite::Database& file) {
    // The journal mode cannot be changed within a transaction, so this precedes BEGIN.
    file.exec("PRAGMA journal_mode = DELETE");
    file.exec("BEGIN");
    createInitialSchema(file);
    // The rowids 3, 10 and 11 are set by hand against the order of the times: the 6th, the 4th and
    // the 5th of March. Numbering by time would give 'earlier' the 1, and copying the rowids would
    // give 3, 10 and 11, so either mistake would show. The lines 'x1' and 'x3' of 'earlier' add up
    // to its total, 35 + 1200 = 1235.
    file.exec(R"sql(
INSERT INTO store_settings (key, value) VALUES ('store_name', 'Almacén Ñuñoa');
INSERT INTO sales (rowid, id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,
  cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, cancellation_stock_mode)
VALUES (3, 'later', '2024-03-06T09:00:00Z', 'transfer', 300, NULL, 0, NULL, NULL, NULL);
INSERT INTO sales (rowid, id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,
  cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, cancellation_stock_mode)
VALUES (10, 'earlier', '2024-03-04T09:00:00Z', 'cash', 1235, 1230, -5, NULL, NULL, NULL);
INSERT INTO sales (rowid, id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,
  cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, cancellation_stock_mode)
VALUES (11, 'middle', '2024-03-05T09:00:00Z', 'card', 990, NULL, 0, NULL, NULL, NULL);
INSERT INTO sale_lines VALUES ('x1', 'earlier', 1, 'custom', NULL, 'Bolsa', NULL, NULL, NULL, NULL, NULL, 35);
INSERT INTO sale_lines VALUES ('x2', 'later', 0, 'custom', NULL, 'Pan', NULL, NULL, NULL, NULL, NULL, 300);
INSERT INTO sale_lines VALUES ('x3', 'earlier', 0, 'custom', NULL, 'Queso', NULL, NULL, NULL, NULL, NULL, 1200);
INSERT INTO sale_lines VALUES ('x4', 'middle', 0, 'custom', NULL, 'Leche', NULL, NULL, NULL, NULL, NULL, 990);
PRAGMA user_version = 1;
)sql");
    file.exec("COMMIT");
}

struct UpgradeCase {
    const char* what;
    // Fills an empty file. It must leave no transaction open, since the checksums are taken over
    // the same connection right after it.
    void (*write)(SQLite::Database&);
    std::vector<std::pair<std::string, std::int64_t>> numbers; // by row, that is in the order stored
};

TEST(SchemaStep3, AVersionOneStoreGetsItsSalesNumberedInTheOrderTheyWereStoredAndKeepsEveryRow) {
    const UpgradeCase cases[] = {
        {"written by the version-1 program", writeAsVersionOneProgram, {{"s-a", 1}, {"s-b", 2}}},
        {"written by another program", writeAsAnotherProgram, {{"later", 1}, {"earlier", 2}, {"middle", 3}}},
    };
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("brenlo_minimarket.db")).toStdString();
        std::map<std::string, QByteArray> before;
        {
            // The block ends before the store is opened, so the upgrade meets a closed file.
            SQLite::Database file(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            c.write(file);
            // Taken before the upgrade; the same function has to give the same sums afterwards.
            before = checksums(file);
        }

        auto store = SqliteMinimarketDatabase::open(QString::fromStdString(path));

        EXPECT_EQ(store->connection().execAndGet("PRAGMA user_version").getInt(),
                  SqliteMinimarketDatabase::schemaVersion);
        EXPECT_EQ(checksums(store->connection()), before);
        EXPECT_EQ(numbersByRow(store->connection()), c.numbers);
        // The numbers reach the list with the summaries of its one read.
        const SaleSummaryList listed = finish(store->salesHistory().load());
        // Collected by position because the order of the list is itself under test.
        std::vector<std::uint32_t> listedNumbers;
        for (std::size_t position = 0; position < listed.size(); ++position) {
            listedNumbers.push_back(listed[position].number);
        }
        // The expected order is taken from listRecent(), an independent reading of the same sales,
        // and each id is then turned into its number through the case. For the second store,
        // running from the latest time to the earliest would give 1, 3, 2.
        std::vector<std::uint32_t> newestFirst;
        // The lambda is called on the spot and returns its vector by value. The loop keeps that
        // vector alive until it ends.
        for (const std::string& id : [&] {
                 std::vector<std::string> ids;
                 for (const auto& sale : store->sales()->listRecent()) {
                     ids.push_back(sale.id().value().toStdString());
                 }
                 return ids;
             }()) {
            // An id that the case does not know adds nothing, which leaves this list shorter than
            // the other and makes the comparison fail.
            for (const auto& [numbered, number] : c.numbers) {
                if (numbered == id) {
                    newestFirst.push_back(static_cast<std::uint32_t>(number));
                }
            }
        }
        EXPECT_EQ(listedNumbers, newestFirst);

        // The next sale follows the highest number, also after the store is reopened.
        store.reset();
        // The sale below is made on a freshly opened store, so the next number has to come from
        // what is in the file and not from anything kept in memory.
        store = SqliteMinimarketDatabase::open(QString::fromStdString(path));
        // Built after the reopening because it works on the unit of work of the current store.
        FinalizeSale finalize(store->unitOfWork(), IdGenerator(), Clock());
        // A single free line paid by card needs no product and no cash, so the same sale works in
        // both stores, one of which has no products at all.
        const Sale sold =
            finalize.call({.productLines = {},
                           .customLines = {{.label = QStringLiteral("Hielo"), .amountPesos = 990}},
                           .paymentMethod = PaymentMethod::card,
                           .cashReceivedPesos = std::nullopt});
        // Gives 3 for the first store and 4 for the second, where following the highest rowid, 11,
        // would give 12.
        EXPECT_EQ(sold.number(), static_cast<std::int64_t>(c.numbers.size()) + 1);
        // Read back from the store to show that the number was saved and not merely set on the
        // returned sale.
        EXPECT_EQ(store->sales()->getById(sold.id())->number(), sold.number());
    }
}

TEST(SchemaStep3, NumbersNeverRepeatAcrossFailedSalesVacuumAndCopies) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    auto store = SqliteMinimarketDatabase::open(path);
    // The stock of 3 is just enough for the three sales of one unit that are meant to succeed.
    const Product bread = seedProduct(*store, ProductSeed(QStringLiteral("Pan")).stock(3));
    FinalizeSale finalize(store->unitOfWork(), IdGenerator(), Clock());
    const auto sell = [&](std::int64_t quantity) {
        return finalize.call({.productLines = {{.productId = bread.id(), .quantity = quantity}},
                              .customLines = {},
                              .paymentMethod = PaymentMethod::cash,
                              .cashReceivedPesos = std::nullopt});
    };

    // Leaves 2 in stock, so asking for 5 next has to fail.
    std::vector<std::int64_t> numbers{sell(1).number()};
    // A sale that fails takes no number.
    EXPECT_THROW(sell(5), InsufficientStockException);
    // This has to get 2. Were a number used up by the failed sale, it would get 3.
    numbers.push_back(sell(1).number());
    // VACUUM may give the rows new rowids; the numbers are a column of their own and stay.
    store->connection().exec("VACUUM");
    // Sells the last unit, after the file has been rebuilt.
    numbers.push_back(sell(1).number());
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3}));

    const QString copyPath = dir.filePath(QStringLiteral("copia.db"));
    // Writes a compacted copy to a new file while the store stays open; SQLite refuses a target
    // that already has content.
    store->connection().exec("VACUUM INTO '" + copyPath.toStdString() + "'");
    auto copy = SqliteMinimarketDatabase::open(copyPath);
    std::vector<std::int64_t> copied;
    for (const Sale& sale : copy->sales()->listRecent()) {
        copied.push_back(sale.number());
    }
    // listRecent() is not expected to run from the lowest number up, so the copied numbers are
    // sorted before they are compared with the order of selling.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, numbers);
}

} // namespace
