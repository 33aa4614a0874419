/*
 * Checks what opening a version-1 store through SqliteMinimarketDatabase does to it, and what the
 * till's tables accept afterwards. The first test writes a store with plain SQLite calls,
 * fingerprints its tables, lets the upgrade run and compares the fingerprints, then does so again
 * after a second opening. The second plants a table whose name clashes with the upgrade, expects
 * an exception and compares the file from before and after. The third starts from a new store and
 * runs a list of statements against its constraints. In the first two, the raw connection is
 * closed before the store opens the same path.
 */
#include "minimarket/infrastructure/sqlite/initial_schema.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/file_access.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Both columnsOf and versionOneState walk this list, so a table left out of it would drop out of
// the comparison without any test failing.
const char* const versionOneTables[] = {"store_settings",     "categories", "products",
                                        "product_categories", "sales",      "sale_lines",
                                        "stock_movements"};

// Rows as another program would leave them: its own page size and rollback journal, rows added out of
// the order of their keys, a weighed line, a cancelled sale, an archived product, names beyond ASCII,
// and a row deleted so that the rowids have a gap.
const char* const foreignRows = R"sql(
INSERT INTO store_settings (key, value) VALUES ('store_name', 'Almacén Ñuñoa');
INSERT INTO categories (id, name, created_at) VALUES ('c2', 'Lácteos', '2023-01-02T10:00:00.000Z'),
  ('c1', 'Bebidas', '2023-01-01T10:00:00.000Z');
INSERT INTO products (id, name, code, product_type, stock_unit, sale_price_pesos, stock_tracking,
  stock_on_hand, stock_threshold, archived_at, created_at, updated_at)
VALUES ('p2', 'Palta Hass', '2000001', 'weighed', 'gram', 5990, 1, 1750, 500, NULL,
        '2023-01-01T10:00:00.000Z', '2023-02-01T10:00:00.000Z'),
       ('p1', 'Pan amasado', NULL, 'standard', 'unit', 200, 0, NULL, NULL, NULL,
        '2023-01-01T10:00:00.000Z', '2023-01-01T10:00:00.000Z'),
       ('p3', 'Jugo descontinuado', '7800000000017', 'standard', 'unit', 990, 1, -2, NULL,
        '2023-03-01T10:00:00.000Z', '2023-01-01T10:00:00.000Z', '2023-03-01T10:00:00.000Z');
INSERT INTO product_categories (product_id, category_id) VALUES ('p2', 'c2'), ('p1', 'c1');
INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,
  cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, cancellation_stock_mode)
VALUES ('s3', '2023-02-03T12:00:00.000Z', 'transfer', 990, NULL, 0, NULL, NULL, NULL),
       ('s1', '2023-02-01T12:00:00.123456Z', 'cash', 1498, 1500, 2, 2000, NULL, NULL),
       ('s2', '2023-02-02T12:00:00.000Z', 'card', 400, NULL, 0, NULL, '2023-02-02T13:00:00.000Z', 'restored'),
       ('s9', '2023-02-09T12:00:00.000Z', 'card', 1, NULL, 0, NULL, NULL, NULL);
DELETE FROM sales WHERE id = 's9';
INSERT INTO sale_lines (id, sale_id, line_order, kind, product_id, label, product_code_snapshot,
  product_type_snapshot, stock_unit_snapshot, quantity_normalized, unit_price_pesos, subtotal_pesos)
VALUES ('l1', 's1', 0, 'product', 'p2', 'Palta Hass', '2000001', 'weighed', 'gram', 250, 5990, 1498),
       ('l3', 's3', 0, 'product', 'p3', 'Jugo', '7800000000017', 'standard', 'unit', 1, 990, 990),
       ('l2', 's2', 1, 'custom', NULL, 'Bolsa', NULL, NULL, NULL, NULL, NULL, 400);
INSERT INTO stock_movements (id, product_id, product_name_snapshot, reason, delta_normalized,
  stock_after_normalized, related_sale_id, note, occurred_at)
VALUES ('m1', 'p2', 'Palta Hass', 'sale', -250, 1750, 's1', NULL, '2023-02-01T12:00:00.123456Z'),
       ('m2', 'p3', 'Jugo', 'spoilage', -1, -2, NULL, 'vencido', '2023-02-04T12:00:00.000Z');
)sql";

// Writes a store of version 1 as another program would.
void writeForeignVersionOne(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // A page size takes hold only while the database file is still empty, so this has to come
    // before the schema is created.
    db.exec("PRAGMA page_size = 1024");
    db.exec("PRAGMA journal_mode = DELETE");
    db.exec("PRAGMA foreign_keys = ON");
    // Schema, rows and version number reach the file together at commit(). If a statement throws
    // first, the destructor rolls everything back.
    SQLite::Transaction transaction(db);
    createInitialSchema(db);
    db.exec(foreignRows);
    // SQLite keeps this number in the file's header, and a change to it belongs to the transaction
    // like a change to a row.
    db.exec("PRAGMA user_version = 1");
    transaction.commit();
}

// The fingerprint of one table. The row count stands beside the checksum so that a test can also
// assert how many rows it really compared.
struct TableState {
    std::int64_t rows = 0;
    QByteArray checksum;
    // std::map compares its values with ==, so this operator lets a single EXPECT_EQ compare the
    // states of all the tables.
    bool operator==(const TableState&) const = default;
};

// Every row of the version-1 tables in the columns that version 1 had, each value with its type.
std::map<std::string, TableState> versionOneState(SQLite::Database& db,
                                                  const std::map<std::string, std::string>& columns) {
    std::map<std::string, TableState> state;
    for (const char* table : versionOneTables) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // References into a std::map stay valid while other entries are added. Creating the entry
        // here also gives an empty table a state of its own: zero rows and the checksum of no
        // data.
        TableState& tableState = state[table];
        // The rowid is part of what is hashed, so a row that kept its values but moved to another
        // rowid would count as changed. The fixed order makes two readings comparable, and naming
        // the columns keeps those added by an upgrade out of the result.
        SQLite::Statement query(db,
                                "SELECT rowid, " + columns.at(table) + " FROM " + table + " ORDER BY rowid");
        while (query.executeStep()) {
            ++tableState.rows;
            for (int i = 0; i < query.getColumnCount(); ++i) {
                const SQLite::Column column = query.getColumn(i);
                // The type goes in first because the bytes alone are ambiguous: the integer 1 and
                // the text '1' read as the same byte, and NULL and '' both read as none. It must
                // also be read before getBlob(), since SQLite leaves a column's type undefined
                // once its value has been converted.
                hash.addData(QByteArray::number(column.getType()));
                hash.addData(QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
                // The separator marks where a value ends. Without it the texts 'a', '3b' and the
                // texts 'a3', 'b' would both be hashed as 3a33b, because 3 is also the type number
                // of text.
                hash.addData("\x1f");
            }
        }
        tableState.checksum = hash.result();
    }
    return state;
}

// Reads the column names from the file itself, joined as a SELECT needs them, for example "key,
// value". It has to be called while the store is still at version 1; the result is then reused
// after the upgrade, when the tables may have more columns.
std::map<std::string, std::string> columnsOf(SQLite::Database& db) {
    std::map<std::string, std::string> columns;
    for (const char* table : versionOneTables) {
        SQLite::Statement query(db, std::string("SELECT group_concat(name, ', ') FROM pragma_table_info('") +
                                        table + "')");
        // An aggregate without GROUP BY gives exactly one row, so the result of the step needs no
        // check.
        query.executeStep();
        columns[table] = query.getColumn(0).getString();
    }
    return columns;
}

TEST(SchemaStep2, AForeignWrittenVersionOneStoreIsUpgradedWithEveryOldRowUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    writeForeignVersionOne(path);
    std::map<std::string, std::string> columns;
    std::map<std::string, TableState> before;
    {
        // Opened read-only so that taking the fingerprint cannot alter what it measures.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        columns = columnsOf(db);
        before = versionOneState(db, columns);
    }
    // Four sales are inserted and 's9' is deleted again, which leaves three. Checking this first
    // ensures that the comparison below is not between two empty states.
    ASSERT_EQ(before.at("sales").rows, 3);

    auto store = SqliteMinimarketDatabase::open(path);
    SQLite::Database& db = store->connection();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), SqliteMinimarketDatabase::schemaVersion);
    EXPECT_EQ(versionOneState(db, columns), before);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_foreign_key_check").getInt(), 0);
    // The sales from before the till belong to no session.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sales WHERE cash_session_id IS NOT NULL").getInt(), 0);
    for (const char* table : {"cash_sessions", "cash_movements", "cash_counts"}) {
        // The query throws if the table does not exist, so a count of zero shows both that the
        // table was made and that it is empty.
        EXPECT_EQ(db.execAndGet(std::string("SELECT count(*) FROM ") + table).getInt(), 0) << table;
    }
    // The upgraded store works as a new one does, and a reopening changes nothing more.
    EXPECT_EQ(store->sales()->listRecent().size(), 3U);
    EXPECT_FALSE(store->cashSessions()->findOpen());
    // The store is destroyed before the file is opened again. The reference db refers to its
    // connection and must not be used from here on, which is why the last check asks the new store
    // for its connection.
    store.reset();
    store = SqliteMinimarketDatabase::open(path);
    EXPECT_EQ(versionOneState(store->connection(), columns), before);
}

// The upgrade has to be all or nothing: an error partway through must leave neither a raised
// version number nor some of the new tables.
TEST(SchemaStep2, AnUpgradeThatFailsLeavesTheVersionOneStoreAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    writeForeignVersionOne(path);
    {
        // Another program's table by the name of one of the step's.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // The name is taken but the columns differ, so the step cannot create its own cash_counts.
        // The block closes this connection before the state of the file is recorded.
        db.exec("CREATE TABLE cash_counts (anything TEXT)");
    }
    const FileState before = FileState::of(path);

    EXPECT_THROW(SqliteMinimarketDatabase::open(path), SQLite::Exception);

    // Compared before the file is opened again below, so that what is measured is the work of the
    // failed open and nothing else.
    EXPECT_EQ(FileState::of(path), before);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 1);
    // The clash was over cash_counts, so the absence of this other table shows that the step did
    // not stay in the file in part.
    EXPECT_FALSE(db.tableExists("cash_sessions"));
}

// The constraints of the till's tables, by what they let through and what they refuse.
struct ConstraintCase {
    // Printed when the case fails, to tell apart cases that share an error code.
    const char* what;
    const char* sql;
    int expected; // SQLITE_OK or the extended constraint code
};

// The ground the cases stand on: one sale, one closed session and one open session. The cases
// refer to them by the ids 's1', 'closed' and 'open', and since 'open' already exists, inserting
// another session without a closing time has to fail.
const char* const tillRows = R"sql(
INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,
  cash_rounding_delta_pesos, cash_received_pesos, sale_number) VALUES ('s1', 't', 'cash', 1498, 1500, 2, NULL, 1);
INSERT INTO cash_sessions (id, opened_at, opening_float_pesos, closed_at, expected_cash_pesos,
  counted_cash_pesos, left_in_drawer_pesos) VALUES ('closed', 't', 1000, 't', 1000, 1000, 500);
INSERT INTO cash_sessions (id, opened_at, opening_float_pesos) VALUES ('open', 't', 20000);
)sql";

// Adjacent string literals are joined by the compiler, so a case writes the macro followed by its
// tuple of values. The values must follow the column order given here.
#define SESSION                                                                                              \
    "INSERT INTO cash_sessions (id, opened_at, opening_float_pesos, closed_at, expected_cash_pesos, "        \
    "counted_cash_pesos, left_in_drawer_pesos) VALUES "
#define MOVEMENT                                                                                             \
    "INSERT INTO cash_movements (id, session_id, kind, amount_pesos, reason, related_sale_id, "              \
    "occurred_at) VALUES "
#define COUNT "INSERT INTO cash_counts (session_id, denomination_pesos, quantity) VALUES "

// A refused case is meant to break one rule while its other values stay acceptable, so that the
// code points at that rule. For example, 100 counted with 200 left fails on the amount left, while
// the expected cash of -50 in the accepted case shows that this column may be negative. The
// triggers protect sessions that are already closed; inserting one as closed is allowed.
const ConstraintCase constraintCases[] = {
    {"a second open session", SESSION "('x', 't', 0, NULL, NULL, NULL, NULL)", SQLITE_CONSTRAINT_UNIQUE},
    {"another closed session", SESSION "('x', 't', 0, 't', -50, 0, 0)", SQLITE_OK},
    {"negative float", SESSION "('x', 't', -1, 't', 0, 0, 0)", SQLITE_CONSTRAINT_CHECK},
    {"closed without count", SESSION "('x', 't', 0, 't', 0, NULL, 0)", SQLITE_CONSTRAINT_CHECK},
    {"open with a count", "UPDATE cash_sessions SET counted_cash_pesos = 5 WHERE id = 'open'",
     SQLITE_CONSTRAINT_CHECK},
    {"more left than counted", SESSION "('x', 't', 0, 't', 0, 100, 200)", SQLITE_CONSTRAINT_CHECK},
    {"negative running total", "UPDATE cash_sessions SET cash_out_pesos = -1 WHERE id = 'open'",
     SQLITE_CONSTRAINT_CHECK},
    {"a closed session changed", "UPDATE cash_sessions SET closing_note = 'x' WHERE id = 'closed'",
     SQLITE_CONSTRAINT_TRIGGER},
    {"a closed session deleted", "DELETE FROM cash_sessions WHERE id = 'closed'", SQLITE_CONSTRAINT_TRIGGER},
    {"ingreso", MOVEMENT "('m', 'open', 'cashIn', 500, 'cambio', NULL, 't')", SQLITE_OK},
    {"retiro without reason", MOVEMENT "('m', 'open', 'cashOut', 500, '  ', NULL, 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"retiro of zero", MOVEMENT "('m', 'open', 'cashOut', 0, 'pan', NULL, 't')", SQLITE_CONSTRAINT_CHECK},
    {"cancellation", MOVEMENT "('m', 'open', 'saleCancellation', 1500, NULL, 's1', 't')", SQLITE_OK},
    {"cancellation without sale", MOVEMENT "('m', 'open', 'saleCancellation', 1500, NULL, NULL, 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"cancellation of an unknown sale", MOVEMENT "('m', 'open', 'saleCancellation', 1500, NULL, 's9', 't')",
     SQLITE_CONSTRAINT_FOREIGNKEY},
    {"unknown kind", MOVEMENT "('m', 'open', 'tip', 500, 'x', NULL, 't')", SQLITE_CONSTRAINT_CHECK},
    {"movement of an unknown session", MOVEMENT "('m', 'none', 'cashIn', 500, 'x', NULL, 't')",
     SQLITE_CONSTRAINT_FOREIGNKEY},
    {"movement of a closed session", MOVEMENT "('m', 'closed', 'cashIn', 500, 'x', NULL, 't')",
     SQLITE_CONSTRAINT_TRIGGER},
    {"count", COUNT "('open', 20000, 3)", SQLITE_OK},
    {"unknown denomination", COUNT "('open', 25, 3)", SQLITE_CONSTRAINT_CHECK},
    {"negative count", COUNT "('open', 100, -1)", SQLITE_CONSTRAINT_CHECK},
    {"count of a closed session", COUNT "('closed', 100, 1)", SQLITE_CONSTRAINT_TRIGGER},
    {"sale of an unknown session",
     "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,"
     " cash_rounding_delta_pesos, cash_session_id, sale_number) VALUES ('s2', 't', 'card', 10, NULL, 0, "
     "'none', 2)",
     SQLITE_CONSTRAINT_FOREIGNKEY},
};

#undef SESSION
#undef MOVEMENT
#undef COUNT

TEST(SchemaStep2, TillTablesRefuseWhatBreaksTheirConstraints) {
    QTemporaryDir dir;
    auto store = SqliteMinimarketDatabase::open(dir.filePath(QStringLiteral("brenlo_minimarket.db")));
    SQLite::Database& connection = store->connection();
    // Runs outside the transactions of the loop, so these rows are there for every case.
    connection.exec(tillRows);
    for (const ConstraintCase& constraint : constraintCases) {
        // This is never committed, so its destructor rolls back at the end of each pass, including
        // after an accepted statement. That lets the cases reuse the ids 'x' and 'm' and keeps
        // them independent of their order.
        SQLite::Transaction undo(connection);
        // Stays as it is when nothing is thrown, which is what the accepted cases expect.
        int result = SQLITE_OK;
        std::string message;
        try {
            connection.exec(constraint.sql);
        } catch (const SQLite::Exception& error) {
            // The plain code would be SQLITE_CONSTRAINT, 19, for all the refusals. The extended
            // one adds the kind in the higher bits, such as 19 + 256 = 275 for a CHECK and 19 + 7
            // * 256 = 1811 for a trigger.
            result = error.getExtendedErrorCode();
            message = error.what();
        }
        EXPECT_EQ(result, constraint.expected) << constraint.what << ": " << message;
    }
}

} // namespace
