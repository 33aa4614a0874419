/*
 * Checks the two operations behind restoring an inventory file: checkLocalInventoryCopy turns away
 * files that are not a complete store, and replaceLocalInventoryFile moves a prepared file over
 * the live one. Results are compared as raw bytes, and also read through SQLite to show that the
 * file in place works as a store. Test stores are closed before their files are checked, copied or
 * replaced.
 */
#include "services/local_inventory_replacement.h"
#include "support/local_inventory_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one here, so compare only with bytes
    // known not to be empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The names of the categories in a store file, or the error that reading it gave.
std::vector<std::string> categoryNames(const QString& path) {
    std::vector<std::string> names;
    try {
        // Without OPEN_CREATE a missing file is an error instead of a new, empty database.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement rows(db, "SELECT data ->> 'name' FROM categorias ORDER BY id");
        while (rows.executeStep()) {
            names.push_back(rows.getColumn(0).getString());
        }
        // A sound file gives the single row "ok". Anything else becomes an extra name, so
        // comparing the names also catches damage.
        const std::string integrity = db.execAndGet("PRAGMA integrity_check").getString();
        if (integrity != "ok") {
            names.push_back("integrity: " + integrity);
        }
    } catch (const std::exception& error) {
        names.push_back(std::string("error: ") + error.what());
    }
    return names;
}

TEST(LocalInventoryCopyCheck, TakesOnlyASoundStoreWithAllItsTables) {
    LocalInventoryFile store;
    store.insertCategory("Cuentos");
    store.closeConnection();
    EXPECT_NO_THROW(checkLocalInventoryCopy(store.path()));
    EXPECT_EQ(categoryNames(store.path()), std::vector<std::string>{"Cuentos"}); // left as it was

    const QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.db"));
    // SQLite opens an empty file as a database without tables, so merely opening it would not
    // reveal the problem.
    write(empty, QByteArray());
    const QString text = folder.filePath(QStringLiteral("text.db"));
    write(text, QByteArray(8192, 't'));
    const QString partial = folder.filePath(QStringLiteral("partial.db"));
    {
        SQLite::Database db(partial.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // A readable database with four of the five tables; editoriales is left out.
        for (const char* table : {"productos", "categorias", "ventas", "autores"}) {
            db.exec(std::string("CREATE TABLE ") + table + " (id INTEGER PRIMARY KEY, data TEXT)");
        }
    }
    for (const QString& path : {empty, text, partial, folder.filePath(QStringLiteral("missing.db"))}) {
        EXPECT_THROW(checkLocalInventoryCopy(path), UnsoundLocalInventoryCopy) << path.toStdString();
    }
    // Checking a path must not create a file there, as opening with OPEN_CREATE would.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing.db"))));
}

TEST(LocalInventoryReplacement, PutsTheNewFileInPlaceWithoutTheOldFilesJournals) {
    const QTemporaryDir folder;
    LocalInventoryFile live(folder.path());
    live.insertCategory("Antigua");
    live.closeConnection();
    // What a writer of the old file may have left beside it when it stopped in the middle of a change.
    write(live.path() + QStringLiteral("-journal"), QByteArray(512, 'j'));
    // SQLite finds these files by name. Left in place, they could be applied to the new file,
    // whose pages they do not describe.
    write(live.path() + QStringLiteral("-wal"), QByteArray(64, 'w'));
    write(live.path() + QStringLiteral("-shm"), QByteArray(64, 's'));

    LocalInventoryFile fresh;
    fresh.insertCategory("Nueva");
    fresh.closeConnection();
    const QByteArray freshBytes = contents(fresh.path());
    // It lies in the live file's own folder, so moving it does not cross file systems.
    const QString replacement = live.path() + QStringLiteral(".restore_tmp");
    write(replacement, freshBytes);

    replaceLocalInventoryFile(replacement, live.path());
    EXPECT_FALSE(QFile::exists(replacement));
    for (const char* journal : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(QFile::exists(live.path() + QLatin1String(journal))) << journal;
    }
    // Bytes are compared first, because categoryNames opens the file for writing.
    EXPECT_EQ(contents(live.path()), freshBytes);
    EXPECT_EQ(categoryNames(live.path()), std::vector<std::string>{"Nueva"});
}

TEST(LocalInventoryReplacement, AReplacementThatCannotBeMovedLeavesTheLiveFile) {
    const QTemporaryDir folder;
    LocalInventoryFile live(folder.path());
    live.insertCategory("Antigua");
    live.closeConnection();
    const QByteArray before = contents(live.path());

    // The source does not exist, so the live file must not be given up before the move has
    // succeeded.
    EXPECT_THROW(replaceLocalInventoryFile(folder.filePath(QStringLiteral("gone.restore_tmp")), live.path()),
                 std::runtime_error);
    EXPECT_EQ(contents(live.path()), before);
}

} // namespace
