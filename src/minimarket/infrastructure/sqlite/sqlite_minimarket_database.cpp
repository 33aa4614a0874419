#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/active_products.h"
#include "minimarket/infrastructure/sqlite/initial_schema.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/schema_step_2.h"
#include "minimarket/infrastructure/sqlite/schema_step_3.h"
#include "minimarket/infrastructure/sqlite/schema_step_4.h"
#include "minimarket/infrastructure/sqlite/sqlite_cash_session_repository.h"
#include "minimarket/infrastructure/sqlite/sqlite_repositories.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

constexpr char getSettingSql[] = "SELECT value FROM store_settings WHERE key = ? LIMIT 1";
constexpr char putSettingSql[] = "INSERT OR REPLACE INTO store_settings (key, value) VALUES (?, ?)";
constexpr char addCategorySql[] = "INSERT OR IGNORE INTO categories (id, name, created_at) VALUES (?, ?, ?)";

constexpr std::array<const char*, 7> defaultCategoryNames{
    "Abarrotes", "Bebidas", "Verduras y frutas", "Lácteos", "Panadería", "Limpieza", "Otros"};

// A sale that was charged must survive a power cut that follows it. With the default rollback journal the
// deletion of the journal that ends a commit is not made durable, so a commit that returned can be rolled
// back at the next start; a write-ahead log synced at every commit cannot lose it, and lets the first
// read of the sales history run on a connection of its own while sales are written. Where the log cannot
// be used (a file that cannot be written, for one), the journal's deletion is synced instead.
void makeCommitsDurable(SQLite::Database& connection) {
    // Switching a file to the log is itself a commit with the rollback journal.
    connection.exec("PRAGMA synchronous = EXTRA");
    std::string mode;
    try {
        mode = connection.execAndGet("PRAGMA journal_mode = WAL").getString();
    } catch (const SQLite::Exception&) {
    }
    if (mode == "wal") {
        connection.exec("PRAGMA synchronous = FULL");
    }
}

// The stored schema version; one newer than this program knows is refused before anything is written.
int storedVersion(SQLite::Database& connection) {
    const int version = connection.execAndGet("PRAGMA user_version").getInt();
    if (version > SqliteMinimarketDatabase::schemaVersion) {
        throw NewerSchemaError(version, SqliteMinimarketDatabase::schemaVersion);
    }
    return version;
}

// Creates or upgrades the schema inside one exclusive transaction that ends by recording the new
// version, so that a failure leaves the file as it was.
void bringSchemaUpToDate(SQLite::Database& connection) {
    if (storedVersion(connection) == SqliteMinimarketDatabase::schemaVersion) {
        return;
    }
    SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::EXCLUSIVE);
    // Read again now that no other connection can change it.
    const int version = storedVersion(connection);
    if (version < SqliteMinimarketDatabase::schemaVersion) {
        SqliteMinimarketDatabase::migrate(connection, version, SqliteMinimarketDatabase::schemaVersion);
        connection.exec("PRAGMA user_version = " + std::to_string(SqliteMinimarketDatabase::schemaVersion));
    }
    transaction.commit();
}

// A file or a folder that cannot be written is found here, before any screen, instead of at the first
// sale. Rewriting the version inside a transaction that is rolled back needs what every write needs
// (a writable file, and a journal or log beside it) and leaves the file as it was.
void checkWritable(SQLite::Database& connection) {
    // Never committed: rolled back when it goes out of scope.
    const SQLite::Transaction probe(connection, SQLite::TransactionBehavior::IMMEDIATE);
    connection.exec("PRAGMA user_version = " + std::to_string(SqliteMinimarketDatabase::schemaVersion));
}

} // namespace

NewerSchemaError::NewerSchemaError(int storedVersion, int knownVersion)
    : std::runtime_error("Store schema version " + std::to_string(storedVersion) +
                         " is newer than this program knows (" + std::to_string(knownVersion) + ")")
    , _storedVersion(storedVersion)
    , _knownVersion(knownVersion) {}

std::unique_ptr<SqliteMinimarketDatabase> SqliteMinimarketDatabase::open(const QString& path) {
    // The connection is used from the GUI thread only, so SQLite's own per-call locking is not needed.
    auto connection = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                         SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                             SQLite::OPEN_NOMUTEX);
    // A file that SQLite could open for reading only is refused before it is read: reading a file in
    // write-ahead-log mode leaves the log and its index beside it, which a read-only connection cannot
    // take away again.
    if (sqlite3_db_readonly(connection->getHandle(), "main") == 1) {
        throw SQLite::Exception(sqlite3_errstr(SQLITE_READONLY), SQLITE_READONLY);
    }
    connection->setBusyTimeout(busyTimeoutMs);
    connection->exec("PRAGMA foreign_keys = ON");
    bringSchemaUpToDate(*connection);
    // After the version check: a file this program refuses is left as it was, in its own journal mode.
    makeCommitsDurable(*connection);
    checkWritable(*connection);
    return std::unique_ptr<SqliteMinimarketDatabase>(new SqliteMinimarketDatabase(std::move(connection)));
}

void SqliteMinimarketDatabase::migrate(SQLite::Database& connection, int fromVersion, int toVersion) {
    if (fromVersion < 1 && toVersion >= 1) {
        createInitialSchema(connection);
    }
    if (fromVersion < 2 && 2 <= toVersion) {
        upgradeToVersion2(connection);
    }
    if (fromVersion < 3 && 3 <= toVersion) {
        upgradeToVersion3(connection);
    }
    if (fromVersion < 4 && 4 <= toVersion) {
        upgradeToVersion4(connection);
    }
}

SqliteMinimarketDatabase::SqliteMinimarketDatabase(std::unique_ptr<SQLite::Database> connection)
    : _connection(std::move(connection))
    , _statements(std::make_unique<StatementCache>(_connection->getHandle()))
    , _activeProducts(std::make_unique<ActiveProducts>(*_statements))
    , _salesHistory(std::make_unique<SalesHistory>(_connection->getHandle(), *_statements)) {
    sqlite3_update_hook(_connection->getHandle(), &SqliteMinimarketDatabase::rowWritten, this);
}

// The statements go first: a connection with unfinished statements cannot be closed. The kept lists go
// before them, as they refer to them.
SqliteMinimarketDatabase::~SqliteMinimarketDatabase() {
    sqlite3_update_hook(_connection->getHandle(), nullptr, nullptr);
    _salesHistory.reset();
    _activeProducts.reset();
    _statements.reset();
}

void SqliteMinimarketDatabase::rowWritten(void* self, int operation, const char*, const char* table,
                                          sqlite3_int64 row) {
    auto& database = *static_cast<SqliteMinimarketDatabase*>(self);
    if (std::strcmp(table, "products") == 0) {
        database._activeProducts->rowWritten(row);
    } else {
        database._salesHistory->rowWritten(operation, table, row);
    }
}

std::optional<QString> SqliteMinimarketDatabase::getSetting(const QString& key) {
    auto statement = _statements->get(getSettingSql);
    statement.bind(1, key);
    if (!statement.step()) {
        return std::nullopt;
    }
    const std::string_view value = statement.columnText(0);
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

bool SqliteMinimarketDatabase::isOnboardingComplete() {
    const auto storeName = getSetting(QStringLiteral("store_name"));
    return storeName && !storeName->trimmed().isEmpty();
}

void SqliteMinimarketDatabase::completeMinimarketOnboarding(const QString& storeName) {
    const QString name = storeName.trimmed();
    if (name.isEmpty()) {
        throw InvalidArgument("Store name is required");
    }
    IdGenerator ids;
    const std::string now = timestampText(Clock().nowUtc());

    SQLite::Transaction transaction(*_connection);
    const std::array<std::pair<const char*, QString>, 5> settings{{
        {"store_name", name},
        {"preset", QStringLiteral("minimarket")},
        {"preset_version", QStringLiteral("1")},
        {"currency", QStringLiteral("CLP")},
        {"iva_rate_percent", QStringLiteral("19")},
    }};
    for (const auto& [key, value] : settings) {
        auto statement = _statements->get(putSettingSql);
        statement.bind(1, key);
        statement.bind(2, value);
        statement.execute();
    }
    // An existing category of the same name is left as it is, with its identifier.
    for (const char* categoryName : defaultCategoryNames) {
        auto statement = _statements->get(addCategorySql);
        statement.bind(1, ids.newUuid());
        statement.bind(2, categoryName);
        statement.bind(3, now);
        statement.execute();
    }
    transaction.commit();
}

std::unique_ptr<ProductRepository> SqliteMinimarketDatabase::products() {
    return makeProductRepository(*_statements, *_activeProducts);
}

std::unique_ptr<CategoryRepository> SqliteMinimarketDatabase::categories() {
    return makeCategoryRepository(*_statements);
}

std::unique_ptr<SalesRepository> SqliteMinimarketDatabase::sales() {
    return makeSalesRepository(*_statements, *_salesHistory);
}

std::unique_ptr<CashSessionRepository> SqliteMinimarketDatabase::cashSessions() {
    return makeCashSessionRepository(*_statements);
}

std::unique_ptr<ReceptionRepository> SqliteMinimarketDatabase::receptions() {
    return makeReceptionRepository(*_statements);
}

std::unique_ptr<UnitOfWork> SqliteMinimarketDatabase::unitOfWork() {
    return makeUnitOfWork(*_connection, *_statements, *_activeProducts, *_salesHistory);
}

SalesHistory& SqliteMinimarketDatabase::salesHistory() {
    return *_salesHistory;
}

SQLite::Database& SqliteMinimarketDatabase::connection() {
    return *_connection;
}
