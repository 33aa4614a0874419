#pragma once

#include <QString>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Direct access to the local inventory file of a databases folder, for seeding rows and reading back
// what the services stored. Every value goes in as a bound parameter.
class LocalInventoryFile {
public:
    // In a temporary folder of its own.
    LocalInventoryFile();
    // In a folder that someone else keeps.
    explicit LocalInventoryFile(QString folderPath);

    QString folderPath() const { return _folderPath; }
    QString path() const;

    // Opens the file as the program does (creating it when missing) and keeps the connection.
    SQLite::Database& db();
    // Lets the file go, so that another file can take its place.
    void closeConnection();

    // A row of an integer-keyed table (categorias, autores, editoriales, productos).
    void insert(const std::string& table, std::int64_t id, const std::string& data);
    // A sale row; its identifier is text.
    void insertSale(const std::string& id, const std::string& data);
    // A new category row holding the name; gives its identifier.
    std::int64_t insertCategory(const std::string& name);

    // The `data` of every row of a table, ordered by identifier, as "id:data".
    std::vector<std::string> rows(const std::string& table);

private:
    std::optional<QTemporaryDir> _ownFolder;
    QString _folderPath;
    std::unique_ptr<SQLite::Database> _db;
};
