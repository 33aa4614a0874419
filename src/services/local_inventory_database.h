#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace SQLite {
class Database;
}

// The file of the older catalogue store, in the same databases folder as the minimarket store. Every
// table holds one identifier column and one `data` column with the record as a JSON document.
inline constexpr const char* localInventoryDatabaseFileName = "brenlo_local_inventory.db";
inline constexpr int localInventorySchemaVersion = 3;
// The tables of the current schema.
inline constexpr std::array<const char*, 5> localInventoryTables{"productos", "categorias", "ventas",
                                                                 "autores", "editoriales"};

// The live file inside the databases folder.
QString localInventoryDatabasePath(const QString& databasesFolder);

// Told what opening the file did to it, for a service that logs it.
struct LocalInventorySchemaSteps {
    // Before and after creating the tables of a new file.
    std::function<void(int version)> creating;
    std::function<void()> created;
    // Before upgrading a file of an older version.
    std::function<void(int fromVersion, int toVersion)> upgrading;
};

// Opens the file, creating it when missing. A new file gets the five tables, an older one the tables it
// lacks; either happens in one transaction that ends by recording the version, so that a failure leaves
// the file as it was. A file of a newer version is opened unchanged. The connection waits a few seconds
// for a lock that another connection holds. Throws SQLite's error when the file cannot be opened.
std::unique_ptr<SQLite::Database> openLocalInventoryDatabase(const QString& path,
                                                             const LocalInventorySchemaSteps& steps = {});

namespace SQLite {
class Column;
}

// The `data` column of a row as text. A value of another kind (another program may have stored a
// number or a blob) throws RecordDecodeError, as a document that does not decode does.
std::string_view storedDocumentText(const SQLite::Column& data);
