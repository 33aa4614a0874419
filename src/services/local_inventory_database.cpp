/*
 * Locates and opens the local inventory file, bringing its schema to the current version, and
 * gives a row's JSON document as text. Opening compares the version number stored in the file with
 * the current one; an older or new file goes through a locked transaction that creates or adds
 * tables and writes the number last. Optional callbacks hear of those steps, and the connection
 * then belongs to the caller.
 */
#include "services/local_inventory_database.h"

#include "types/json_fields.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <string>

namespace {

// Given to the constructor, so it already covers the first version read and the wait for the write
// lock.
constexpr int busyTimeoutMs = 5000;

constexpr const char* createProductos =
    "CREATE TABLE productos (itemId INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)";
constexpr const char* createCategorias =
    "CREATE TABLE categorias (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)";
// The identifier of a sale comes from whoever inserts it; SQLite also allows NULL in a text key,
// unlike in the integer keys.
constexpr const char* createVentas = "CREATE TABLE ventas (id TEXT PRIMARY KEY, data TEXT NOT NULL)";
constexpr const char* createAutores =
    "CREATE TABLE autores (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)";
constexpr const char* createEditoriales =
    "CREATE TABLE editoriales (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)";

// SQLite answers 0 when no version was ever set, which is how a new file is recognised.
int storedVersion(SQLite::Database& connection) {
    return connection.execAndGet("PRAGMA user_version").getInt();
}

void createTables(SQLite::Database& connection) {
    for (const char* statement :
         {createProductos, createCategorias, createVentas, createAutores, createEditoriales}) {
        connection.exec(statement);
    }
}

// The steps add up: from version 1 both blocks run, and ventas, made by the first, is left alone
// by the second; from version 2 only the second block runs.
void upgradeTables(SQLite::Database& connection, int fromVersion) {
    if (fromVersion < 2) {
        connection.exec("CREATE TABLE IF NOT EXISTS ventas (id TEXT PRIMARY KEY, data TEXT NOT NULL)");
    }
    if (fromVersion < 3) {
        connection.exec("CREATE TABLE IF NOT EXISTS productos (itemId INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "data TEXT NOT NULL)");
        connection.exec("CREATE TABLE IF NOT EXISTS categorias (id INTEGER PRIMARY KEY AUTOINCREMENT, data "
                        "TEXT NOT NULL)");
        connection.exec(
            "CREATE TABLE IF NOT EXISTS autores (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)");
        connection.exec("CREATE TABLE IF NOT EXISTS editoriales (id INTEGER PRIMARY KEY AUTOINCREMENT, data "
                        "TEXT NOT NULL)");
        connection.exec("CREATE TABLE IF NOT EXISTS ventas (id TEXT PRIMARY KEY, data TEXT NOT NULL)");
    }
}

template <typename Step, typename... Args> void tell(const Step& step, Args... args) {
    if (step) {
        step(args...);
    }
}

} // namespace

QString localInventoryDatabasePath(const QString& databasesFolder) {
    return QDir(databasesFolder).filePath(QString::fromLatin1(localInventoryDatabaseFileName));
}

std::unique_ptr<SQLite::Database> openLocalInventoryDatabase(const QString& path,
                                                             const LocalInventorySchemaSteps& steps) {
    // The connection is used from the GUI thread only, so SQLite's own per-call locking is not needed.
    auto connection = std::make_unique<SQLite::Database>(
        QFile::encodeName(path).toStdString(),
        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, busyTimeoutMs);
    if (storedVersion(*connection) >= localInventorySchemaVersion) {
        return connection;
    }
    // Takes the write lock at once. If an exception leaves before commit(), the destructor rolls
    // back the tables and the version together.
    SQLite::Transaction transaction(*connection, SQLite::TransactionBehavior::IMMEDIATE);
    // Read again now that no other connection can write: the other service may have just done this.
    const int version = storedVersion(*connection);
    if (version == 0) {
        tell(steps.creating, localInventorySchemaVersion);
        createTables(*connection);
        tell(steps.created);
    } else if (version < localInventorySchemaVersion) {
        tell(steps.upgrading, version, localInventorySchemaVersion);
        upgradeTables(*connection, version);
    }
    if (version < localInventorySchemaVersion) {
        connection->exec("PRAGMA user_version = " + std::to_string(localInventorySchemaVersion));
    }
    transaction.commit();
    return connection;
}

// The view points into SQLite's own memory and holds only until the statement is stepped, reset or
// destroyed, so parse or copy it before then.
std::string_view storedDocumentText(const SQLite::Column& data) {
    if (!data.isText()) {
        throw RecordDecodeError("The stored document is not text");
    }
    return {data.getText(), static_cast<std::size_t>(data.getBytes())};
}
