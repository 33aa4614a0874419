/*
 * Seeds and reads inventory tables over a single SQLite connection, opened on first use and kept
 * until closeConnection. The row methods reach it through db(), so they also work right after a
 * close, by opening the file again. Table and column names are joined into the SQL text because
 * SQLite can bind only values.
 */
#include "support/local_inventory_file.h"

#include "services/local_inventory_database.h"

#include <SQLiteCpp/Statement.h>
#include <stdexcept>

LocalInventoryFile::LocalInventoryFile()
    : _ownFolder(std::in_place) {
    // _db is declared after _ownFolder, so the connection closes before the folder is deleted.
    if (!_ownFolder->isValid()) {
        throw std::runtime_error("Cannot create a temporary folder");
    }
    _folderPath = _ownFolder->path();
}

LocalInventoryFile::LocalInventoryFile(QString folderPath)
    : _folderPath(std::move(folderPath)) {}

QString LocalInventoryFile::path() const {
    return localInventoryDatabasePath(_folderPath);
}

SQLite::Database& LocalInventoryFile::db() {
    if (!_db) {
        _db = openLocalInventoryDatabase(path());
    }
    return *_db;
}

void LocalInventoryFile::closeConnection() {
    _db.reset();
}

void LocalInventoryFile::insert(const std::string& table, std::int64_t id, const std::string& data) {
    // The products table names its key differently from the other integer-keyed ones.
    const std::string idColumn = table == "productos" ? "itemId" : "id";
    SQLite::Statement insert(db(), "INSERT INTO " + table + " (" + idColumn + ", data) VALUES (?, ?)");
    insert.bind(1, id);
    insert.bind(2, data);
    insert.exec();
}

void LocalInventoryFile::insertSale(const std::string& id, const std::string& data) {
    SQLite::Statement insert(db(), "INSERT INTO ventas (id, data) VALUES (?, ?)");
    insert.bind(1, id);
    insert.bind(2, data);
    insert.exec();
}

std::int64_t LocalInventoryFile::insertCategory(const std::string& name) {
    // Without an id SQLite assigns one, and json_object escapes any quotes in the name.
    SQLite::Statement insert(db(), "INSERT INTO categorias (data) VALUES (json_object('name', ?))");
    insert.bind(1, name);
    insert.exec();
    // The last row id belongs to the connection, so it must be read before another insert.
    return db().getLastInsertRowid();
}

std::vector<std::string> LocalInventoryFile::rows(const std::string& table) {
    const std::string idColumn = table == "productos" ? "itemId" : "id";
    SQLite::Statement read(db(), "SELECT " + idColumn + ", data FROM " + table + " ORDER BY " + idColumn);
    std::vector<std::string> found;
    while (read.executeStep()) {
        // A row with id 7 and data {} becomes "7:{}".
        found.push_back(read.getColumn(0).getString() + ":" + read.getColumn(1).getString());
    }
    return found;
}
