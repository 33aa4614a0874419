/*
 * Runs openLocalInventoryDatabase against real SQLite files: a new one, files at versions 1 and 2,
 * one at a later version, one that is not a database and one whose upgrade fails half-way.
 * writeOldFile prepares a file and closes it again, the open under test works on it, and the table
 * list, version number and recorded callbacks show what happened. Table order is part of the
 * expectations because it tells a fresh file from an upgraded one.
 */
#include "services/local_inventory_database.h"
#include "support/local_inventory_file.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The tables in the order they were created, each with its statement.
std::vector<std::string> tables(SQLite::Database& db) {
    // Names that SQLite reserves for itself are left out, such as sqlite_sequence, which
    // AUTOINCREMENT brings along.
    SQLite::Statement read(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY rowid");
    std::vector<std::string> names;
    while (read.executeStep()) {
        names.push_back(read.getColumn(0).getString());
    }
    return names;
}

int version(SQLite::Database& db) {
    // SQLite leaves this header number to the application; it is 0 until something sets it.
    return db.execAndGet("PRAGMA user_version").getInt();
}

// A file as an older version of the program left it: only the given statements, then the version.
void writeOldFile(const QString& path, int oldVersion, const std::vector<std::string>& statements) {
    // This connection closes on return, so the open under test does not share the file with it.
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const std::string& statement : statements) {
        db.exec(statement);
    }
    db.exec("PRAGMA user_version = " + std::to_string(oldVersion));
}

struct Steps {
    std::vector<std::string> told;

    // The callbacks keep a pointer to this object, so it must outlive them; the tests declare it
    // before the database.
    LocalInventorySchemaSteps hooks() {
        return {
            .creating = [this](int v) { told.push_back("creating " + std::to_string(v)); },
            .created = [this] { told.push_back("created"); },
            .upgrading =
                [this](int from, int to) {
                    told.push_back("upgrading " + std::to_string(from) + "->" + std::to_string(to));
                },
        };
    }
};

TEST(LocalInventoryDatabase, LivesInTheDatabasesFolder) {
    EXPECT_EQ(localInventoryDatabasePath(QStringLiteral("/datos")),
              QStringLiteral("/datos/brenlo_local_inventory.db"));
}

TEST(LocalInventoryDatabase, ANewFileGetsTheFiveTablesInOrderAndVersion3) {
    LocalInventoryFile file;
    Steps steps;
    auto db = openLocalInventoryDatabase(file.path(), steps.hooks());
    EXPECT_EQ(tables(*db),
              (std::vector<std::string>{"productos", "categorias", "ventas", "autores", "editoriales"}));
    EXPECT_EQ(version(*db), 3);
    EXPECT_EQ(steps.told, (std::vector<std::string>{"creating 3", "created"}));
    // Ids count up from the autoincrement sequence, never reusing a deleted one.
    db->exec("INSERT INTO categorias (data) VALUES ('{\"name\":\"a\"}')");
    db->exec("DELETE FROM categorias");
    db->exec("INSERT INTO categorias (data) VALUES ('{\"name\":\"b\"}')");
    // The deleted row had id 1. A plain INTEGER PRIMARY KEY would give 1 again in the emptied
    // table.
    EXPECT_EQ(db->getLastInsertRowid(), 2);
    // In milliseconds: SQLite retries for up to five seconds on a locked file before it reports
    // busy.
    EXPECT_EQ(db->execAndGet("PRAGMA busy_timeout").getInt(), 5000);
}

TEST(LocalInventoryDatabase, UpgradesAVersion1FileWithBothStepsLeavingItsRowsAlone) {
    LocalInventoryFile file;
    writeOldFile(file.path(), 1,
                 {"CREATE TABLE productos (itemId INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)",
                  "INSERT INTO productos (itemId, data) VALUES (4, '{\"name\":\"Rayuela\"}')"});
    Steps steps;
    auto db = openLocalInventoryDatabase(file.path(), steps.hooks());
    // productos was there already; the upgrade adds ventas before categorias, whereas a fresh file
    // has them the other way round.
    EXPECT_EQ(tables(*db),
              (std::vector<std::string>{"productos", "ventas", "categorias", "autores", "editoriales"}));
    EXPECT_EQ(version(*db), 3);
    // One notice covers the whole way from 1 to 3, although two steps run.
    EXPECT_EQ(steps.told, (std::vector<std::string>{"upgrading 1->3"}));
    EXPECT_EQ(db->execAndGet("SELECT data FROM productos WHERE itemId = 4").getString(),
              "{\"name\":\"Rayuela\"}");
}

TEST(LocalInventoryDatabase, UpgradesAVersion2FileWithTheSecondStepOnly) {
    LocalInventoryFile file;
    writeOldFile(file.path(), 2,
                 {"CREATE TABLE ventas (id TEXT PRIMARY KEY, data TEXT NOT NULL)",
                  "CREATE TABLE autores (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)",
                  "INSERT INTO ventas (id, data) VALUES ('v1', '{}')",
                  "INSERT INTO autores (id, data) VALUES (9, '{\"name\":\"Neruda\"}')"});
    Steps steps;
    auto db = openLocalInventoryDatabase(file.path(), steps.hooks());
    // The two existing tables keep their places and only the three absent ones are added after
    // them.
    EXPECT_EQ(tables(*db),
              (std::vector<std::string>{"ventas", "autores", "productos", "categorias", "editoriales"}));
    EXPECT_EQ(version(*db), 3);
    EXPECT_EQ(steps.told, (std::vector<std::string>{"upgrading 2->3"}));
    EXPECT_EQ(db->execAndGet("SELECT count(*) FROM ventas").getInt(), 1);
    EXPECT_EQ(db->execAndGet("SELECT data FROM autores WHERE id = 9").getString(), "{\"name\":\"Neruda\"}");
}

TEST(LocalInventoryDatabase, AFileOfANewerVersionIsOpenedUnchanged) {
    LocalInventoryFile file;
    // The extra column and the four absent tables make this differ from version 3, so creating or
    // upgrading would show.
    writeOldFile(file.path(), 7, {"CREATE TABLE categorias (id INTEGER PRIMARY KEY, data TEXT, color TEXT)"});
    Steps steps;
    auto db = openLocalInventoryDatabase(file.path(), steps.hooks());
    EXPECT_EQ(tables(*db), (std::vector<std::string>{"categorias"}));
    EXPECT_EQ(version(*db), 7);
    EXPECT_TRUE(steps.told.empty());
}

TEST(LocalInventoryDatabase, AFileThatIsNotADatabaseFailsAndStaysAsItWas) {
    LocalInventoryFile file;
    {
        QFile junk(file.path());
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    }
    // The bytes lack SQLite's file header. An empty file would not do here, because SQLite accepts
    // that as a new database.
    EXPECT_THROW(openLocalInventoryDatabase(file.path()), SQLite::Exception);
    QFile junk(file.path());
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    EXPECT_EQ(junk.readAll(), QByteArray(4096, 'x'));
}

TEST(LocalInventoryDatabase, AFailedUpgradeLeavesTheFileAsItWas) {
    LocalInventoryFile file;
    // An index named like a table that the upgrade creates makes it fail half-way.
    writeOldFile(file.path(), 1,
                 {"CREATE TABLE notas (texto TEXT)", "CREATE INDEX autores ON notas (texto)"});
    EXPECT_THROW(openLocalInventoryDatabase(file.path()), SQLite::Exception);
    // Opened read-only, the default, so that looking at the file cannot change it.
    SQLite::Database db(QFile::encodeName(file.path()).toStdString());
    EXPECT_EQ(version(db), 1);
    // ventas and categorias come before autores in the upgrade, so they must be rolled back
    // together with the version.
    EXPECT_EQ(tables(db), std::vector<std::string>{"notas"});
}

} // namespace
