#pragma once

#include "minimarket/application/ports/repositories.h"

#include <QString>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace SQLite {
class Database;
}
class StatementCache;
class SalesHistory;
class ActiveProducts;

// A store file written by a newer program: its schema is unknown here, so nothing is written into it.
class NewerSchemaError : public std::runtime_error {
public:
    NewerSchemaError(int storedVersion, int knownVersion);

    int storedVersion() const { return _storedVersion; }
    int knownVersion() const { return _knownVersion; }

private:
    int _storedVersion;
    int _knownVersion;
};

// The minimarket store, brenlo_minimarket.db: one connection for the run, foreign keys on, the schema
// version in PRAGMA user_version, every commit on disk when it returns (a write-ahead log synced at each
// commit). Every SQLite failure reaches the caller as SQLite::Exception.
class SqliteMinimarketDatabase {
public:
    static constexpr int schemaVersion = 4;
    // How long a statement waits for another program (a backup tool, the sqlite3 shell) to let go of
    // the file before it fails with "database is locked".
    static constexpr int busyTimeoutMs = 5000;

    // Opens or creates the file and brings its schema to the current version inside one exclusive
    // transaction. A file that is not a database, or cannot be opened, throws SQLite's error; so does a
    // file or folder that cannot be written, found here rather than at the first sale. A schema newer
    // than schemaVersion throws NewerSchemaError before anything is written.
    static std::unique_ptr<SqliteMinimarketDatabase> open(const QString& path);

    // Creates or upgrades the schema between two versions, one step of the chain per version.
    static void migrate(SQLite::Database& connection, int fromVersion, int toVersion);

    ~SqliteMinimarketDatabase();
    SqliteMinimarketDatabase(const SqliteMinimarketDatabase&) = delete;
    SqliteMinimarketDatabase& operator=(const SqliteMinimarketDatabase&) = delete;

    std::optional<QString> getSetting(const QString& key);
    bool isOnboardingComplete();
    // Stores the trimmed shop name and the minimarket presets, and adds the default categories that are
    // missing; all in one transaction. A blank name throws InvalidArgument before anything is written.
    void completeMinimarketOnboarding(const QString& storeName);

    // Repositories bound to the plain connection; a new object on every call.
    std::unique_ptr<ProductRepository> products();
    std::unique_ptr<CategoryRepository> categories();
    std::unique_ptr<SalesRepository> sales();
    std::unique_ptr<CashSessionRepository> cashSessions();
    std::unique_ptr<ReceptionRepository> receptions();
    std::unique_ptr<UnitOfWork> unitOfWork();
    // The summaries of every stored sale, kept for the run and brought up to date by the units of work.
    SalesHistory& salesHistory();

    SQLite::Database& connection();

private:
    explicit SqliteMinimarketDatabase(std::unique_ptr<SQLite::Database> connection);
    // SQLite's update hook: tells the kept lists which rows the connection wrote.
    static void rowWritten(void* self, int operation, const char* database, const char* table,
                           sqlite3_int64 row);

    std::unique_ptr<SQLite::Database> _connection;
    std::unique_ptr<StatementCache> _statements;
    std::unique_ptr<ActiveProducts> _activeProducts;
    std::unique_ptr<SalesHistory> _salesHistory;
};
