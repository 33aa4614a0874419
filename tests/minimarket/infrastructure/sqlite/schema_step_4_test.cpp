/*
 * Checks that upgrading a version-1 store adds costs and receptions without touching what was
 * there. A store is written with plain SQL and then opened as a SqliteMinimarketDatabase. One test
 * compares checksums of the old columns before the upgrade, after it and after a reopening, and
 * looks at how the old sales and products read. Another provokes a failure with a clashing table
 * and expects the file unchanged. The last tries the new constraints on the upgraded store, first
 * with statements that must fail and then, once a valid reception exists, with lines for it that
 * must fail.
 */
#include "minimarket/infrastructure/sqlite/initial_schema.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/file_access.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// The tables of version 1 and their columns as version 1 had them.
const std::map<std::string, std::string> version1Tables{
    {"store_settings", "key, value"},
    {"categories", "id, name, created_at"},
    {"products", "id, name, code, product_type, stock_unit, sale_price_pesos, stock_tracking, stock_on_hand, "
                 "stock_threshold, archived_at, created_at, updated_at"},
    {"product_categories", "product_id, category_id"},
    {"sales",
     "id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos, cash_rounding_delta_pesos, "
     "cash_received_pesos, cancelled_at, cancellation_stock_mode"},
    {"sale_lines", "id, sale_id, line_order, kind, product_id, label, product_code_snapshot, "
                   "product_type_snapshot, stock_unit_snapshot, quantity_normalized, unit_price_pesos, "
                   "subtotal_pesos"},
    {"stock_movements",
     "id, product_id, product_name_snapshot, reason, delta_normalized, stock_after_normalized, "
     "related_sale_id, note, occurred_at"},
};

// A checksum of every row of each version-1 table, over its version-1 columns with their types, in rowid
// order.
std::map<std::string, QByteArray> checksums(SQLite::Database& db) {
    // The sums cover version1Tables only, so new tables and new columns cannot disturb a
    // comparison between the versions.
    std::map<std::string, QByteArray> sums;
    for (const auto& [table, columns] : version1Tables) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Including the rowid makes a moved row count as a change, even if its values are the
        // same.
        SQLite::Statement rows(db, "SELECT rowid, " + columns + " FROM " + table + " ORDER BY rowid");
        while (rows.executeStep()) {
            for (int i = 0; i < rows.getColumnCount(); ++i) {
                const SQLite::Column column = rows.getColumn(i);
                // Tells apart values that read as the same text, such as 1 and '1', or NULL and
                // ''. It is asked for before getString(), because SQLite does not define a
                // column's type after a conversion.
                hash.addData(QByteArray::number(column.getType()));
                // The trailing separator keeps neighbouring values from running together, so that
                // 'ab' followed by 'c' can never be hashed like 'a' followed by 'bc'.
                hash.addData(QByteArray(column.getString().c_str()) + '\x1f');
            }
            // A different mark closes the row, so the end of a row is not mistaken for the end of
            // a value.
            hash.addData("\x1e");
        }
        sums[table] = hash.result().toHex();
    }
    return sums;
}

// A version-1 store as another program writes it: the statements of version 1 and rows in plain SQL, with
// time stamps in forms this program does not write (no milliseconds), a weighed product, an archived one,
// a cancelled sale, free lines and movements.
void writeForeignVersion1Store(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Nothing is kept unless commit() is reached, so an error in the rows below cannot leave a
    // store with a schema and no version.
    SQLite::Transaction transaction(db);
    createInitialSchema(db);
    // Most of the inserts name no columns and so depend on the version-1 layout. The amounts agree
    // with each other: sale 's1' is 2 * 1290 + 900 = 3480, and line 'l3' is 250 g at 8990 a kilo,
    // 2247.5, stored as 2248.
    db.exec(R"sql(
INSERT INTO store_settings (key, value) VALUES ('store_name', 'Almacén Doña Rosa');
INSERT INTO categories (id, name, created_at) VALUES ('c1', 'Abarrotes', '2023-01-01T00:00:00Z');
INSERT INTO products VALUES ('p1', 'Arroz 1 kg', '780123', 'standard', 'unit', 1290, 1, 40, 5, NULL,
  '2023-01-01T10:00:00Z', '2023-06-01T10:00:00Z');
INSERT INTO products VALUES ('p2', 'Queso mantecoso', NULL, 'weighed', 'gram', 8990, 1, 2500, NULL, NULL,
  '2023-01-01T10:00:00.500Z', '2023-01-01T10:00:00.500Z');
INSERT INTO products VALUES ('p3', 'Bolsa', NULL, 'standard', 'unit', 50, 0, NULL, NULL, '2023-05-01T00:00:00Z',
  '2023-01-01T10:00:00Z', '2023-05-01T00:00:00Z');
INSERT INTO product_categories VALUES ('p1', 'c1');
INSERT INTO sales VALUES ('s1', '2023-06-02T12:00:00Z', 'cash', 3480, 3480, 0, 5000, NULL, NULL);
INSERT INTO sales VALUES ('s2', '2023-06-02T13:00:00.250Z', 'card', 2248, NULL, 0, NULL,
  '2023-06-02T13:05:00Z', 'restored');
INSERT INTO sale_lines VALUES ('l1', 's1', 0, 'product', 'p1', 'Arroz 1 kg', '780123', 'standard', 'unit', 2,
  1290, 2580);
INSERT INTO sale_lines VALUES ('l2', 's1', 1, 'custom', NULL, 'Varios', NULL, NULL, NULL, NULL, NULL, 900);
INSERT INTO sale_lines VALUES ('l3', 's2', 0, 'product', 'p2', 'Queso mantecoso', NULL, 'weighed', 'gram', 250,
  8990, 2248);
INSERT INTO stock_movements VALUES ('m1', 'p1', 'Arroz 1 kg', 'sale', -2, 40, 's1', NULL, '2023-06-02T12:00:00Z');
INSERT INTO stock_movements VALUES ('m2', 'p2', 'Queso mantecoso', 'replenishment', 2500, 2500, NULL,
  'llegó el camión', '2023-06-01T09:00:00Z');
)sql");
    db.exec("PRAGMA user_version = 1");
    transaction.commit();
}

TEST(SchemaStep4, UpgradesAVersion1StoreWrittenByAnotherProgramLeavingEveryRowAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    writeForeignVersion1Store(path);
    std::map<std::string, QByteArray> before;
    {
        // SQLiteCpp opens read-only when no flags are given, so reading the sums cannot change the
        // file. The block closes it before the upgrade.
        SQLite::Database db(path.toStdString());
        before = checksums(db);
    }

    auto store = SqliteMinimarketDatabase::open(path);
    SQLite::Database& db = store->connection();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), SqliteMinimarketDatabase::schemaVersion);
    // Covers the old columns alone; the new ones are checked separately below.
    EXPECT_EQ(checksums(db), before);
    // The new columns start empty, and the new tables too.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM products WHERE cost_pesos IS NOT NULL").getInt(), 0);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sale_lines WHERE unit_cost_pesos IS NOT NULL").getInt(), 0);
    EXPECT_EQ(
        db.execAndGet("SELECT count(*) FROM stock_movements WHERE related_reception_id IS NOT NULL").getInt(),
        0);
    // Besides the emptiness, this shows that the table exists, since the query would throw
    // otherwise.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM receptions").getInt(), 0);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM reception_lines").getInt(), 0);
    // Broken references are not reported by the integrity check that follows, so they are counted
    // here.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_foreign_key_check").getInt(), 0);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");

    // What was sold before costs were kept reads as lines without a cost.
    const SaleSummaryList sales = QCoro::waitFor(store->salesHistory().load());
    // Stops the test before an index beyond the end of the list could be used.
    ASSERT_EQ(sales.size(), 2U);
    // The later sale 's2' comes first, so this is 's1'. Both of its lines count, the product 'l1'
    // and the free line 'l2', as neither has a cost.
    EXPECT_EQ(sales[1].linesWithoutCost, 2U);
    // With no cost known the sum is 0, so this figure has to be read together with
    // linesWithoutCost to tell an unknown cost from a free product.
    EXPECT_EQ(sales[1].costPesos, 0);
    // Three products were written, but 'p3' is archived and is left out.
    EXPECT_EQ(store->products()->listActive().size(), 2U);
    // A missing cost must stay missing and not turn into a cost of zero.
    EXPECT_FALSE(store->products()->listActive()[0].costPesos().has_value());

    // Opening again changes nothing more.
    store.reset();
    store = SqliteMinimarketDatabase::open(path);
    EXPECT_EQ(checksums(store->connection()), before);
}

TEST(SchemaStep4, AFailedUpgradeLeavesTheVersion1StoreAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    writeForeignVersion1Store(path);
    {
        // Another program already made a table by one of the new names.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // The upgrade needs this name for a table of its own, so it has to fail when it gets
        // there.
        db.exec("CREATE TABLE reception_lines (anything TEXT)");
    }
    // Recorded after the clashing table was added, so that table is part of the state that must be
    // preserved.
    const FileState before = FileState::of(path);

    EXPECT_THROW(SqliteMinimarketDatabase::open(path), SQLite::Exception);

    // Compares the contents of the file alone, and does so before another connection is opened on
    // it.
    EXPECT_EQ(FileState::of(path).contents, before.contents);
    SQLite::Database db(path.toStdString());
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 1);
    // Asks the schema whether the column exists. Selecting from the column itself would throw when
    // it is absent, which is the result wanted here.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_table_info('products') WHERE name = 'cost_pesos'")
                  .getInt(),
              0);
}

TEST(SchemaStep4, TheNewColumnsAndTablesRefuseWhatBreaksThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    writeForeignVersion1Store(path);
    // An upgraded store is used rather than a new one, so these are the constraints that old data
    // meets. It also supplies the rows the statements need: an UPDATE that matches no row checks
    // nothing and would not throw.
    auto store = SqliteMinimarketDatabase::open(path);
    SQLite::Database& db = store->connection();
    // Each statement departs from an acceptable one in a single respect. In the receptions, a name
    // made of spaces is refused, then the kind 'boleta', then the number '123' with no kind beside
    // it. The last two statements refer to a reception 'none' that does not exist.
    const char* refused[] = {
        "UPDATE products SET cost_pesos = -1 WHERE id = 'p1'",
        "UPDATE sale_lines SET unit_cost_pesos = 10 WHERE id = 'l2'", // a free line has no cost
        "UPDATE sale_lines SET unit_cost_pesos = -1 WHERE id = 'l1'",
        "INSERT INTO receptions VALUES ('r1', '2024-01-01T00:00:00.000Z', '  ', NULL, NULL)",
        "INSERT INTO receptions VALUES ('r1', '2024-01-01T00:00:00.000Z', 'Agrosuper', 'boleta', NULL)",
        "INSERT INTO receptions VALUES ('r1', '2024-01-01T00:00:00.000Z', 'Agrosuper', NULL, '123')",
        "INSERT INTO reception_lines VALUES ('x', 'none', 0, 'p1', 'Arroz', 'standard', 1, 1, 1)",
        "INSERT INTO stock_movements (id, product_id, product_name_snapshot, reason, delta_normalized,"
        " stock_after_normalized, occurred_at, related_reception_id)"
        " VALUES ('m9', 'p1', 'Arroz', 'replenishment', 1, 41, '2024-01-01T00:00:00.000Z', 'none')",
    };
    // A refused statement leaves nothing behind, so the three receptions can share the id 'r1' and
    // it is still free afterwards.
    for (const char* sql : refused) {
        EXPECT_THROW(db.exec(sql), SQLite::Exception) << sql;
    }
    // Shows that a kind and a number together are accepted. It has to come before the next loop,
    // since without 'r1' the lines there would be refused for their missing reception and their
    // own values would go untested.
    db.exec(
        "INSERT INTO receptions VALUES ('r1', '2024-01-01T00:00:00.000Z', 'Agrosuper', 'invoice', '123')");
    // All four name the existing reception, so the fault lies in the line: a 0 and then a -1 among
    // the figures, the type 'box', and the unknown product 'nothing'.
    const char* refusedLines[] = {
        "INSERT INTO reception_lines VALUES ('x', 'r1', 0, 'p1', 'Arroz', 'standard', 0, 1, 1)",
        "INSERT INTO reception_lines VALUES ('x', 'r1', 0, 'p1', 'Arroz', 'standard', 1, -1, 1)",
        "INSERT INTO reception_lines VALUES ('x', 'r1', 0, 'p1', 'Arroz', 'box', 1, 1, 1)",
        "INSERT INTO reception_lines VALUES ('x', 'r1', 0, 'nothing', 'Arroz', 'standard', 1, 1, 1)",
    };
    for (const char* sql : refusedLines) {
        EXPECT_THROW(db.exec(sql), SQLite::Exception) << sql;
    }
}

} // namespace
