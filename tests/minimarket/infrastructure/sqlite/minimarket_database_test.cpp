/*
 * Runs the SQLite store against real temporary files and checks what it leaves there, through its
 * public methods and through raw SQL on its connection. The first tests open files: new, reopened,
 * foreign, read-only, newer and locked ones, where a refused open must leave the file as it was. A
 * table of SQL statements then probes the schema's constraints, each run in a transaction that is
 * rolled back over the same seed rows. The onboarding tests check that the store name and the
 * default categories are written together or not at all.
 */
#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"
#include "support/file_access.h"
#include "support/temp_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every row of a query, each column as text ("NULL" for a null).
Rows rows(SQLite::Database& connection, const std::string& sql) {
    SQLite::Statement query(connection, sql);
    Rows result;
    while (query.executeStep()) {
        // A fresh row per step, so the result holds one vector per record in the order SQLite
        // returns them. A query without ORDER BY has no promised order, which matters when the
        // result is compared with a fixed list.
        std::vector<std::string> row;
        for (int i = 0; i < query.getColumnCount(); ++i) {
            // The null test comes first so that a null is told apart from an empty string. Numbers
            // arrive as text too, which is why a count is compared with "5" and not 5.
            row.push_back(query.isColumnNull(i) ? "NULL" : query.getColumn(i).getString());
        }
        result.push_back(row);
    }
    return result;
}

int pragma(SQLite::Database& connection, const char* name) {
    return connection.execAndGet(std::string("PRAGMA ") + name).getInt();
}

// The list is compared whole and in rowid order, so an added, missing or reordered table, index or
// trigger fails the test. A schema change has to be matched here.
TEST(MinimarketDatabase, NewFileHoldsExactlyTheSchemaAndTheDefaultSettings) {
    TempStore store;
    SQLite::Database& connection = store->connection();

    // Objects with SQL of their own: SQLite's automatic indexes for keys have none.
    EXPECT_EQ(rows(connection, "SELECT type, name FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"),
              (Rows{{"table", "store_settings"},
                    {"table", "categories"},
                    {"table", "products"},
                    {"index", "products_active_code_unique"},
                    {"table", "product_categories"},
                    {"table", "sales"},
                    {"table", "sale_lines"},
                    {"table", "stock_movements"},
                    {"table", "cash_sessions"},
                    {"index", "cash_sessions_one_open"},
                    {"table", "cash_movements"},
                    {"index", "cash_movements_by_session"},
                    {"table", "cash_counts"},
                    {"trigger", "cash_sessions_closed_stay"},
                    {"trigger", "cash_sessions_closed_kept"},
                    {"trigger", "cash_movements_kept"},
                    {"trigger", "cash_counts_kept"},
                    {"trigger", "cash_movements_only_while_open"},
                    {"trigger", "cash_counts_only_while_open"},
                    {"index", "sales_sale_number_unique"},
                    {"trigger", "sales_sale_number_on_insert"},
                    {"trigger", "sales_sale_number_on_update"},
                    {"table", "receptions"},
                    {"table", "reception_lines"},
                    {"index", "receptions_by_time"}}));
    // These four rows exist before onboarding. The onboarding tests rely on that number: four
    // settings after a refused name, five once store_name is added.
    EXPECT_EQ(rows(connection, "SELECT key, value FROM store_settings ORDER BY rowid"),
              (Rows{{"preset", "minimarket"},
                    {"preset_version", "1"},
                    {"currency", "CLP"},
                    {"iva_rate_percent", "19"}}));
    EXPECT_EQ(pragma(connection, "user_version"), SqliteMinimarketDatabase::schemaVersion);
    // SQLite keeps this switch per connection and not in the file, so it shows what opening did to
    // this connection.
    EXPECT_EQ(pragma(connection, "foreign_keys"), 1);
    EXPECT_FALSE(store->isOnboardingComplete());
    // A missing key reads as nullopt, which getSetting keeps apart from a stored blank value.
    EXPECT_EQ(store->getSetting(QStringLiteral("store_name")), std::nullopt);
    EXPECT_EQ(store->getSetting(QStringLiteral("currency")), QStringLiteral("CLP"));
}

// The name and the categories must come from the file, while foreign key enforcement must be set
// afresh, because a new SQLite connection does not inherit it from the one before.
TEST(MinimarketDatabase, ReopeningKeepsTheDataAndSwitchesForeignKeysOnAgain) {
    TempStore store;
    store->completeMinimarketOnboarding(QStringLiteral("Don Pepe"));
    // The dot calls the helper itself, the arrow reaches the database it holds. References taken
    // from connection() before this point should not be used after it, so the checks below ask for
    // it again.
    store.reopen();

    EXPECT_TRUE(store->isOnboardingComplete());
    // Seven is the number of default categories that onboarding adds; a new file starts with none.
    EXPECT_EQ(store->categories()->listAll().size(), 7u);
    EXPECT_EQ(pragma(store->connection(), "foreign_keys"), 1);
    EXPECT_EQ(pragma(store->connection(), "user_version"), SqliteMinimarketDatabase::schemaVersion);
}

TEST(MinimarketDatabase, FileThatIsNotADatabaseFailsWithSqlitesErrorAndGainsNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    // The line is 40 bytes long, so 100 repeats give 4000 bytes, well beyond the 100-byte header
    // by which SQLite recognises its files. An empty file would not do, since SQLite takes that
    // for a new database.
    const QByteArray contents = QByteArray("Lista de precios, no una base de datos.\n").repeated(100);
    {
        // The inner block ends the life of this QFile, which flushes and closes it before SQLite
        // opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    try {
        SqliteMinimarketDatabase::open(path);
        // FAIL returns from the test at once, so the checks on the folder and the contents run
        // only after the expected exception.
        FAIL() << "open succeeded";
    } catch (const SQLite::Exception& error) {
        EXPECT_STREQ(error.what(), "file is not a database");
        EXPECT_EQ(error.getErrorCode(), SQLITE_NOTADB);
    }

    // Hidden entries are listed as well, so that any journal or other side file left next to the
    // database would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("brenlo_minimarket.db")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), contents);
}

// Creation has to be one transaction: store_settings comes before categories in the schema, so
// when categories clashes there is already a new table to take back.
TEST(MinimarketDatabase, FailedCreationLeavesNothingOfTheNewSchema) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    {
        // A file of version 0 that already has a table by one of the store's names.
        SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The version is left at 0, the value SQLite gives a file that never set one, so open
        // treats the file as new and goes on to create the schema.
        other.exec("CREATE TABLE categories (anything TEXT)");
    }

    try {
        SqliteMinimarketDatabase::open(path);
        FAIL() << "open succeeded";
    } catch (const SQLite::Exception& error) {
        EXPECT_STREQ(error.what(), "table categories already exists");
    }

    SQLite::Database other(path.toStdString());
    // Only the table that was there before remains; a leftover store_settings would appear as a
    // second row.
    EXPECT_EQ(rows(other, "SELECT name FROM sqlite_master"), (Rows{{"categories"}}));
    // The version is part of the same rollback. Had it been raised, a later open would take the
    // file for a finished store.
    EXPECT_EQ(pragma(other, "user_version"), 0);
}

// Both cases expect the refusal from open itself, not from the first sale or setting written
// later. A read-only folder counts too, because SQLite has to create its journal next to the
// database even when the file itself is writable.
TEST(MinimarketDatabase, AFileOrFolderThatCannotBeWrittenIsRefusedOnOpenAndLeftAsItWas) {
    struct Case {
        const char* what;
        bool folder; // the folder is read-only, not the file
    };
    for (const Case c : {Case{"read-only file", false}, Case{"read-only folder", true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
        // A complete store is made first, so the later open finds a current schema and has nothing
        // to create. The returned handle is not kept beyond this statement.
        SqliteMinimarketDatabase::open(path)->completeMinimarketOnboarding(QStringLiteral("Don Pepe"));
        const QString locked = c.folder ? dir.path() : path;
        // The old permissions are kept for the end of the loop body, since a folder without write
        // permission would also stop QTemporaryDir from deleting what is in it.
        const auto writable = QFile::permissions(locked);
        // The execute bits stay on because a folder needs them for the files inside to be reached
        // at all. Only writing is taken away.
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // Taken after the permissions change, so the comparison below sees only what the refused
        // open did.
        const FileState before = FileState::of(path);

        // Starting from SQLITE_OK means an open that wrongly succeeds fails the check below
        // without leaving the loop, so the permissions are still restored.
        int result = SQLITE_OK;
        {
            // The root user may write regardless of permission bits, so the open needs them
            // enforced to be refused at all. The block keeps this to the open call, and the checks
            // and the cleanup run after it ends.
            const PermissionBitsEnforced asTheShopsUser;
            try {
                SqliteMinimarketDatabase::open(path);
            } catch (const SQLite::Exception& error) {
                result = error.getErrorCode();
                EXPECT_STREQ(error.what(), "attempt to write a readonly database");
            }
        }
        EXPECT_EQ(result, SQLITE_READONLY);
        EXPECT_EQ(FileState::of(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("brenlo_minimarket.db")});
        QFile::setPermissions(locked, writable);
    }
}

// An older program must not touch a file whose layout it does not know. The version check
// therefore has to come before any write that open makes.
TEST(MinimarketDatabase, ASchemaNewerThanTheProgramKnowsIsRefusedBeforeAnythingIsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brenlo_minimarket.db"));
    SqliteMinimarketDatabase::open(path);
    const int known = SqliteMinimarketDatabase::schemaVersion;
    const int newer = known + 1;
    {
        // A plain SQLite connection plays the later program: it raises the version by one and adds
        // a table this schema lacks. The block closes it before the file's state is recorded.
        SQLite::Database later(path.toStdString(), SQLite::OPEN_READWRITE);
        later.exec("PRAGMA user_version = " + std::to_string(newer));
        later.exec("CREATE TABLE customers (id TEXT PRIMARY KEY)");
    }
    const FileState before = FileState::of(path);

    try {
        SqliteMinimarketDatabase::open(path);
        FAIL() << "open succeeded";
    } catch (const NewerSchemaError& error) {
        EXPECT_EQ(error.storedVersion(), newer);
        EXPECT_EQ(error.knownVersion(), known);
        // The whole text is compared, so a change in wording has to be made here as well.
        EXPECT_EQ(std::string(error.what()), "Store schema version " + std::to_string(newer) +
                                                 " is newer than this program knows (" +
                                                 std::to_string(known) + ")");
    }
    EXPECT_EQ(FileState::of(path), before);
}

// A lock held by someone else must delay the store and not fail it, both while opening and while
// writing.
TEST(MinimarketDatabase, WaitsForAnotherProgramToLetGoOfTheFile) {
    TempStore store;
    const auto holdFor = std::chrono::milliseconds(300);
    QElapsedTimer waited;
    {
        // Opening while a backup tool holds the file.
        const ForeignLock backupTool(store.path(), holdFor);
        // The clock starts once the lock object exists, so part of the 300 ms may already have
        // passed. The 50 ms of slack accepts any wait from 250 ms, while a call that does not wait
        // at all still fails.
        waited.start();
        // Opening waits even though the schema is already current, in keeping with the read-only
        // test, where open itself is refused.
        EXPECT_NO_THROW(SqliteMinimarketDatabase::open(store.path()));
        EXPECT_GE(waited.elapsed(), holdFor.count() - 50);
    }
    {
        // Writing while the sqlite3 shell holds it.
        const ForeignLock shell(store.path(), holdFor);
        // start() sets the timer back to zero, so the wait of the first block does not count
        // towards this one.
        waited.start();
        EXPECT_NO_THROW(store->completeMinimarketOnboarding(QStringLiteral("Don Pepe")));
        EXPECT_GE(waited.elapsed(), holdFor.count() - 50);
    }
    EXPECT_TRUE(store->isOnboardingComplete());
}

TEST(MinimarketDatabase, SettingsAreReadByKey) {
    TempStore store;
    // The name goes in by plain SQL because onboarding would refuse a blank one.
    SQLite::Statement insert(store->connection(), "INSERT INTO store_settings (key, value) VALUES (?, ?)");
    insert.bind(1, "store_name");
    insert.bind(2, "   ");
    insert.exec();

    // The value comes back with its three spaces: trimming is done when onboarding stores a name,
    // not when a setting is read.
    EXPECT_EQ(store->getSetting(QStringLiteral("store_name")), QStringLiteral("   "));
    // Keys match exactly, including upper and lower case.
    EXPECT_EQ(store->getSetting(QStringLiteral("Store_Name")), std::nullopt);
    // A blank name does not count as onboarded.
    EXPECT_FALSE(store->isOnboardingComplete());
}

// The constraints of the schema, by what they let through and what they refuse.
struct ConstraintCase {
    // Shown when a case fails, as the only label telling the cases apart.
    const char* what;
    // May hold several statements separated by semicolons, which exec runs in order.
    const char* sql;
    int expected; // SQLITE_OK or the extended constraint code
};

// The rows the cases build on: p1 is tracked and has code A1, p2 is untracked and has none, and
// sale s1 has one line for p1. The amounts agree: 250 grams at 5990 per 1000 is 1497.5, stored as
// 1498, and a rounding delta of 2 gives the cash total of 1500. The text 't' serves as every time
// stamp, since these columns accept it.
const char* const seedRows = R"sql(
INSERT INTO products (id, name, code, product_type, stock_unit, sale_price_pesos, stock_tracking,
  stock_on_hand, stock_threshold, archived_at, created_at, updated_at)
VALUES ('p1', 'Palta Hass', 'A1', 'weighed', 'gram', 5990, 1, 2000, 500, NULL, 't', 't'),
       ('p2', 'Pan amasado', NULL, 'standard', 'unit', 200, 0, NULL, NULL, NULL, 't', 't');
INSERT INTO categories (id, name, created_at) VALUES ('c1', 'Bebidas', 't');
INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos,
  cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, cancellation_stock_mode, sale_number)
VALUES ('s1', 't', 'cash', 1498, 1500, 2, NULL, NULL, NULL, 1);
INSERT INTO sale_lines (id, sale_id, line_order, kind, product_id, label, product_code_snapshot,
  product_type_snapshot, stock_unit_snapshot, quantity_normalized, unit_price_pesos, subtotal_pesos)
VALUES ('l1', 's1', 0, 'product', 'p1', 'Palta Hass', 'A1', 'weighed', 'gram', 250, 5990, 1498);
)sql";

// These are macros and not constants because the compiler joins adjacent string literals, so each
// case needs to write only its tuple of values. The values must follow the column order given
// here.
#define PRODUCT                                                                                              \
    "INSERT INTO products (id, name, code, product_type, stock_unit, sale_price_pesos, "                     \
    "stock_tracking, stock_on_hand, stock_threshold, archived_at, created_at, updated_at) VALUES "
// The last value is the sale number. New sales use 9 because the seeded sale already holds 1.
#define SALE                                                                                                 \
    "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos, "              \
    "cash_rounding_delta_pesos, cash_received_pesos, cancelled_at, cancellation_stock_mode, sale_number) "   \
    "VALUES "
// A product line fills the product, snapshot, quantity and price columns; a custom line leaves
// them null and keeps only the label and the subtotal.
#define LINE                                                                                                 \
    "INSERT INTO sale_lines (id, sale_id, line_order, kind, product_id, label, product_code_snapshot, "      \
    "product_type_snapshot, stock_unit_snapshot, quantity_normalized, unit_price_pesos, "                    \
    "subtotal_pesos) VALUES "
#define MOVEMENT                                                                                             \
    "INSERT INTO stock_movements (id, product_id, product_name_snapshot, reason, "                           \
    "delta_normalized, stock_after_normalized, related_sale_id, note, occurred_at) VALUES "
#define LINK "INSERT INTO product_categories (product_id, category_id) VALUES "

// New rows take ids ending in 9, so they clash with a seed row only where the case is about that.
// Most refused rows differ from an accepted one in a single value, which ties the error to one
// rule. For product codes, only active products compete: A1 is refused while p1 is active and
// accepted once p1 is archived. Null codes may repeat, since SQLite treats nulls as distinct in a
// unique index.
const ConstraintCase constraintCases[] = {
    {"tracked product", PRODUCT "('p9', 'Leche', NULL, 'standard', 'unit', 990, 1, 0, 0, NULL, 't', 't')",
     SQLITE_OK},
    {"untracked product",
     PRODUCT "('p9', 'Queso', NULL, 'weighed', 'gram', 0, 0, NULL, NULL, NULL, 't', 't')", SQLITE_OK},
    {"negative stock", PRODUCT "('p9', 'Leche', NULL, 'standard', 'unit', 990, 1, -3, NULL, NULL, 't', 't')",
     SQLITE_OK},
    {"unknown product type", PRODUCT "('p9', 'X', NULL, 'bulk', 'unit', 990, 1, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"unknown stock unit", PRODUCT "('p9', 'X', NULL, 'standard', 'kg', 990, 1, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"negative price", PRODUCT "('p9', 'X', NULL, 'standard', 'unit', -1, 1, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"tracking flag 2", PRODUCT "('p9', 'X', NULL, 'standard', 'unit', 990, 2, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"tracked without stock",
     PRODUCT "('p9', 'X', NULL, 'standard', 'unit', 990, 1, NULL, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"untracked with stock", PRODUCT "('p9', 'X', NULL, 'standard', 'unit', 990, 0, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"untracked with threshold",
     PRODUCT "('p9', 'X', NULL, 'standard', 'unit', 990, 0, NULL, 0, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"negative threshold", PRODUCT "('p9', 'X', NULL, 'standard', 'unit', 990, 1, 0, -1, NULL, 't', 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"product without name",
     PRODUCT "('p9', NULL, NULL, 'standard', 'unit', 990, 1, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_NOTNULL},
    {"repeated product id", PRODUCT "('p1', 'X', NULL, 'standard', 'unit', 990, 1, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_PRIMARYKEY},
    {"code of an active product",
     PRODUCT "('p9', 'X', 'A1', 'standard', 'unit', 990, 1, 0, NULL, NULL, 't', 't')",
     SQLITE_CONSTRAINT_UNIQUE},
    {"codes differing in case",
     PRODUCT "('p9', 'X', 'a1', 'standard', 'unit', 990, 1, 0, NULL, NULL, 't', 't')", SQLITE_OK},
    {"archived product with a taken code",
     PRODUCT "('p9', 'X', 'A1', 'standard', 'unit', 990, 1, 0, NULL, 't', 't', 't')", SQLITE_OK},
    {"code of an archived product taken again",
     "UPDATE products SET archived_at = 't' WHERE id = 'p1';" PRODUCT
     "('p9', 'X', 'A1', 'standard', 'unit', 990, 1, 0, NULL, NULL, 't', 't')",
     SQLITE_OK},
    {"two products without code",
     PRODUCT "('p9', 'X', NULL, 'standard', 'unit', 990, 0, NULL, NULL, NULL, 't', 't')", SQLITE_OK},

    {"category names differing in case", "INSERT INTO categories VALUES ('c9', 'bebidas', 't')", SQLITE_OK},
    {"repeated category name", "INSERT INTO categories VALUES ('c9', 'Bebidas', 't')",
     SQLITE_CONSTRAINT_UNIQUE},

    {"category link", LINK "('p1', 'c1')", SQLITE_OK},
    {"repeated category link", LINK "('p1', 'c1'), ('p1', 'c1')", SQLITE_CONSTRAINT_PRIMARYKEY},
    {"link to an unknown category", LINK "('p1', 'c9')", SQLITE_CONSTRAINT_FOREIGNKEY},
    {"link to an unknown product", LINK "('p9', 'c1')", SQLITE_CONSTRAINT_FOREIGNKEY},

    {"cash sale", SALE "('s9', 't', 'cash', 1234, 1230, -4, 2000, NULL, NULL, 9)", SQLITE_OK},
    {"cancelled card sale", SALE "('s9', 't', 'card', 1234, NULL, 0, NULL, 't', 'kept', 9)", SQLITE_OK},
    {"unknown payment method", SALE "('s9', 't', 'cheque', 1234, NULL, 0, NULL, NULL, NULL, 9)",
     SQLITE_CONSTRAINT_CHECK},
    {"cash sale without cash total", SALE "('s9', 't', 'cash', 1234, NULL, 0, NULL, NULL, NULL, 9)",
     SQLITE_CONSTRAINT_CHECK},
    {"transfer with a cash total", SALE "('s9', 't', 'transfer', 1234, 1230, 0, NULL, NULL, NULL, 9)",
     SQLITE_CONSTRAINT_CHECK},
    {"negative gross total", SALE "('s9', 't', 'card', -1, NULL, 0, NULL, NULL, NULL, 9)",
     SQLITE_CONSTRAINT_CHECK},
    {"negative cash total", SALE "('s9', 't', 'cash', 0, -1, 0, NULL, NULL, NULL, 9)",
     SQLITE_CONSTRAINT_CHECK},
    {"negative cash received", SALE "('s9', 't', 'cash', 0, 0, 0, -1, NULL, NULL, 9)",
     SQLITE_CONSTRAINT_CHECK},
    {"sale number 0", SALE "('s9', 't', 'card', 10, NULL, 0, NULL, NULL, NULL, 0)", SQLITE_CONSTRAINT_CHECK},
    {"sale number beyond 32 bits", SALE "('s9', 't', 'card', 10, NULL, 0, NULL, NULL, NULL, 4294967296)",
     SQLITE_CONSTRAINT_CHECK},
    {"repeated sale number", SALE "('s9', 't', 'card', 10, NULL, 0, NULL, NULL, NULL, 1)",
     SQLITE_CONSTRAINT_UNIQUE},
    {"sale without a number",
     "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_rounding_delta_pesos) "
     "VALUES ('s9', 't', 'card', 10, 0)",
     SQLITE_CONSTRAINT_TRIGGER},
    {"sale number taken away", "UPDATE sales SET sale_number = NULL WHERE id = 's1'",
     SQLITE_CONSTRAINT_TRIGGER},
    {"unknown stock mode", SALE "('s9', 't', 'card', 10, NULL, 0, NULL, 't', 'lost', 9)",
     SQLITE_CONSTRAINT_CHECK},

    {"product line", LINE "('l9', 's1', 1, 'product', 'p2', 'Pan', NULL, 'standard', 'unit', 2, 200, 400)",
     SQLITE_OK},
    {"custom line", LINE "('l9', 's1', 1, 'custom', NULL, 'Bolsa', NULL, NULL, NULL, NULL, NULL, 50)",
     SQLITE_OK},
    {"line of zero", LINE "('l9', 's1', 1, 'custom', NULL, 'Bolsa', NULL, NULL, NULL, NULL, NULL, 0)",
     SQLITE_CONSTRAINT_CHECK},
    {"unknown line kind", LINE "('l9', 's1', 1, 'discount', NULL, 'X', NULL, NULL, NULL, NULL, NULL, 50)",
     SQLITE_CONSTRAINT_CHECK},
    {"product line without product",
     LINE "('l9', 's1', 1, 'product', NULL, 'Pan', NULL, 'standard', 'unit', 2, 200, 400)",
     SQLITE_CONSTRAINT_CHECK},
    {"product line without quantity",
     LINE "('l9', 's1', 1, 'product', 'p2', 'Pan', NULL, 'standard', 'unit', NULL, 200, 400)",
     SQLITE_CONSTRAINT_CHECK},
    {"custom line with a product",
     LINE "('l9', 's1', 1, 'custom', 'p2', 'Bolsa', NULL, NULL, NULL, NULL, NULL, 50)",
     SQLITE_CONSTRAINT_CHECK},
    {"quantity of zero",
     LINE "('l9', 's1', 1, 'product', 'p2', 'Pan', NULL, 'standard', 'unit', 0, 200, 400)",
     SQLITE_CONSTRAINT_CHECK},
    {"negative unit price",
     LINE "('l9', 's1', 1, 'product', 'p2', 'Pan', NULL, 'standard', 'unit', 2, -200, 400)",
     SQLITE_CONSTRAINT_CHECK},
    {"unknown type snapshot",
     LINE "('l9', 's1', 1, 'product', 'p2', 'Pan', NULL, 'bulk', 'unit', 2, 200, 400)",
     SQLITE_CONSTRAINT_CHECK},
    {"unknown unit snapshot",
     LINE "('l9', 's1', 1, 'product', 'p2', 'Pan', NULL, 'standard', 'kg', 2, 200, 400)",
     SQLITE_CONSTRAINT_CHECK},
    {"line of an unknown sale",
     LINE "('l9', 's9', 1, 'product', 'p2', 'Pan', NULL, 'standard', 'unit', 2, 200, 400)",
     SQLITE_CONSTRAINT_FOREIGNKEY},
    {"line of an unknown product",
     LINE "('l9', 's1', 1, 'product', 'p9', 'Pan', NULL, 'standard', 'unit', 2, 200, 400)",
     SQLITE_CONSTRAINT_FOREIGNKEY},

    {"sale movement", MOVEMENT "('m9', 'p1', 'Palta Hass', 'sale', -250, 1750, 's1', NULL, 't')", SQLITE_OK},
    {"manual movement", MOVEMENT "('m9', 'p1', 'Palta Hass', 'spoilage', -250, -10, NULL, 'golpeadas', 't')",
     SQLITE_OK},
    {"movement of zero", MOVEMENT "('m9', 'p1', 'Palta Hass', 'correction', 0, 2000, NULL, NULL, 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"unknown reason", MOVEMENT "('m9', 'p1', 'Palta Hass', 'theft', -1, 1999, NULL, NULL, 't')",
     SQLITE_CONSTRAINT_CHECK},
    {"movement of an unknown product", MOVEMENT "('m9', 'p9', 'Palta Hass', 'other', 1, 1, NULL, NULL, 't')",
     SQLITE_CONSTRAINT_FOREIGNKEY},
    {"movement of an unknown sale", MOVEMENT "('m9', 'p1', 'Palta Hass', 'sale', -1, 1, 's9', NULL, 't')",
     SQLITE_CONSTRAINT_FOREIGNKEY},

    // ON DELETE RESTRICT is enforced as a trigger action, and SQLite reports it as one.
    {"deleting a sold product", "DELETE FROM products WHERE id = 'p1'", SQLITE_CONSTRAINT_TRIGGER},
    {"deleting a sale with lines", "DELETE FROM sales WHERE id = 's1'", SQLITE_CONSTRAINT_TRIGGER},
};

#undef PRODUCT
#undef SALE
#undef LINE
#undef MOVEMENT
#undef LINK

TEST(MinimarketDatabase, SchemaRefusesWhatBreaksItsConstraints) {
    TempStore store;
    SQLite::Database& connection = store->connection();
    // Inserted outside the loop's transactions, so the seed rows outlast each rollback.
    connection.exec(seedRows);

    for (const ConstraintCase& constraint : constraintCases) {
        // It is never committed, so its destructor rolls back at the end of each pass and every
        // case starts from the seed rows alone. Without it the first accepted p9 would make the
        // next one fail on its primary key.
        SQLite::Transaction undo(connection);
        int result = SQLITE_OK;
        std::string message;
        try {
            connection.exec(constraint.sql);
        } catch (const SQLite::Exception& error) {
            // The plain code is SQLITE_CONSTRAINT for all of these; only the extended one tells a
            // CHECK from a UNIQUE or a foreign key failure.
            result = error.getExtendedErrorCode();
            message = error.what();
        }
        // EXPECT lets the loop go on after a mismatch, so one run reports all the cases that fail.
        EXPECT_EQ(result, constraint.expected) << constraint.what << ": " << message;
    }
}

TEST(Onboarding, StoresTheTrimmedNameThePresetsAndTheDefaultCategories) {
    TempStore store;
    // Leading spaces and a trailing space and tab surround the name, while the spaces inside it
    // must survive.
    store->completeMinimarketOnboarding(QStringLiteral("  Minimarket Don Pepe \t"));

    EXPECT_TRUE(store->isOnboardingComplete());
    EXPECT_EQ(rows(store->connection(), "SELECT key, value FROM store_settings ORDER BY key"),
              (Rows{{"currency", "CLP"},
                    {"iva_rate_percent", "19"},
                    {"preset", "minimarket"},
                    {"preset_version", "1"},
                    {"store_name", "Minimarket Don Pepe"}}));

    const Rows categories =
        rows(store->connection(), "SELECT id, name, created_at FROM categories ORDER BY rowid");
    std::vector<std::string> names;
    for (const auto& category : categories) {
        names.push_back(category[1]);
        EXPECT_EQ(category[0].size(), 36u);
        // Each stamp is compared with the first, so reading the clock anew for each category could
        // fail here.
        EXPECT_EQ(category[2], categories.front()[2]) << "one time stamp for the whole onboarding";
    }
    // The rows were read in rowid order, so this checks the order of insertion as well as the
    // names.
    EXPECT_EQ(names, (std::vector<std::string>{"Abarrotes", "Bebidas", "Verduras y frutas", "Lácteos",
                                               "Panadería", "Limpieza", "Otros"}));
    // Stored in the store's own form, which reads back to the same text.
    const std::string stamp = categories.front()[2];
    EXPECT_EQ(timestampText(parseTimestampText(stamp)), stamp);
}

TEST(Onboarding, RunningAgainReplacesTheNameAndKeepsTheFirstCategories) {
    TempStore store;
    store->completeMinimarketOnboarding(QStringLiteral("Don Pepe"));
    // Ids and time stamps are part of the snapshot, so deleting the categories and adding them
    // again under the same names would not pass.
    const Rows first = rows(store->connection(), "SELECT id, name, created_at FROM categories ORDER BY name");

    store->completeMinimarketOnboarding(QStringLiteral("Doña Juana"));

    EXPECT_EQ(rows(store->connection(), "SELECT id, name, created_at FROM categories ORDER BY name"), first);
    EXPECT_EQ(store->getSetting(QStringLiteral("store_name")), QStringLiteral("Doña Juana"));
    // The four default settings plus one store_name: the second name has replaced the first and
    // not been added beside it.
    EXPECT_EQ(rows(store->connection(), "SELECT COUNT(*) FROM store_settings"), (Rows{{"5"}}));
}

// Category names are unique by exact text, so the user's abarrotes and the default Abarrotes can
// both exist. SQLite's default order puts capitals first, hence the order of the expected rows.
TEST(Onboarding, CategoryDifferingOnlyInCaseDoesNotStopTheDefault) {
    TempStore store;
    store->connection().exec(
        "INSERT INTO categories VALUES ('mine', 'abarrotes', '2023-01-01T00:00:00.000Z')");

    store->completeMinimarketOnboarding(QStringLiteral("Don Pepe"));

    EXPECT_EQ(rows(store->connection(),
                   "SELECT name FROM categories WHERE lower(name) = 'abarrotes' ORDER BY name"),
              (Rows{{"Abarrotes"}, {"abarrotes"}}));
    // The user's own category plus the seven defaults.
    EXPECT_EQ(rows(store->connection(), "SELECT COUNT(*) FROM categories"), (Rows{{"8"}}));
}

TEST(Onboarding, BlankNameFailsAndWritesNothing) {
    for (const char* name : {"", "   ", "\t\n "}) {
        // A new store for each name, so a write caused by one blank name cannot affect the counts
        // for the next.
        TempStore store;
        try {
            store->completeMinimarketOnboarding(QString::fromUtf8(name));
            // Unlike FAIL, this records the failure without returning, so the remaining names are
            // still tried.
            ADD_FAILURE() << "onboarding accepted '" << name << "'";
        } catch (const InvalidArgument& error) {
            EXPECT_STREQ(error.what(), "Store name is required");
        }
        // Just the settings every new file has. A fifth row would mean something was stored
        // despite the error.
        EXPECT_EQ(rows(store->connection(), "SELECT COUNT(*) FROM store_settings"), (Rows{{"4"}}));
        EXPECT_EQ(rows(store->connection(), "SELECT COUNT(*) FROM categories"), (Rows{{"0"}}));
        EXPECT_FALSE(store->isOnboardingComplete());
    }
}

TEST(Onboarding, FailingStatementLeavesNothingOfTheOnboarding) {
    TempStore store;
    // Limpieza is sixth of the seven defaults, so onboarding fails when much of its work is done.
    // ABORT undoes only the statement that fired the trigger; what earlier statements wrote goes
    // away only if onboarding rolls back a transaction around them all.
    store->connection().exec("CREATE TRIGGER refuse BEFORE INSERT ON categories WHEN NEW.name = 'Limpieza' "
                             "BEGIN SELECT RAISE(ABORT, 'no cleaning aisle'); END");

    try {
        store->completeMinimarketOnboarding(QStringLiteral("Don Pepe"));
        FAIL() << "onboarding succeeded";
    } catch (const SQLite::Exception& error) {
        EXPECT_STREQ(error.what(), "no cleaning aisle");
    }

    EXPECT_FALSE(store->isOnboardingComplete());
    EXPECT_EQ(rows(store->connection(), "SELECT COUNT(*) FROM categories"), (Rows{{"0"}}));
    // The settings written when the file was created belong to an earlier transaction and must
    // survive the rollback.
    EXPECT_EQ(store->getSetting(QStringLiteral("preset")), QStringLiteral("minimarket"));
}

} // namespace
