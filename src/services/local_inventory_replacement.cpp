/*
 * Checks a candidate database file and swaps it in for the live one. The two steps are
 * independent: the swap does not look at the contents, so the check has to come first.
 */
#include "services/local_inventory_replacement.h"

#include "services/local_inventory_database.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string systemError() {
    return std::strerror(errno);
}

// Makes the rename itself durable: the folder's entry is written out, not only the file's bytes.
void syncFolder(const QString& folder) {
    const int handle = ::open(nativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return; // the rename has happened; only its durability across a power cut is less certain
    }
    ::fsync(handle);
    ::close(handle);
}

} // namespace

void checkLocalInventoryCopy(const QString& path) {
    try {
        // Read-only opening creates nothing, so a missing file throws here and is reported as an
        // unsound copy.
        SQLite::Database copy(nativePath(path), SQLite::OPEN_READONLY);
        const std::string integrity = copy.execAndGet("PRAGMA integrity_check").getString();
        // SQLite answers a single row "ok" for a sound file; otherwise the first problem it lists
        // goes into the message.
        if (integrity != "ok") {
            throw UnsoundLocalInventoryCopy("The copy fails the integrity check: " + integrity);
        }
        SQLite::Statement table(copy, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?");
        for (const char* name : localInventoryTables) {
            table.bind(1, name);
            if (!table.executeStep()) {
                throw UnsoundLocalInventoryCopy(std::string("The copy has no table ") + name);
            }
            // SQLite refuses a new binding on a statement that has been stepped and not reset.
            table.reset();
        }
    } catch (const SQLite::Exception& error) {
        // The exceptions thrown above are not of SQLite's type, so they pass this handler with
        // their own message.
        throw UnsoundLocalInventoryCopy(std::string("The copy is not a readable database: ") + error.what());
    }
}

void replaceLocalInventoryFile(const QString& replacement, const QString& live) {
    for (const char* journal : {"-journal", "-wal", "-shm"}) {
        const QString path = live + QLatin1String(journal);
        // A journal that does not exist is no error; one that cannot be removed stops the
        // replacement before the rename.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            throw std::runtime_error("Cannot remove " + nativePath(path) + " before the replacement");
        }
    }
    // The system's rename replaces an existing target in one step, whereas QFile::rename refuses
    // when the target exists.
    if (std::rename(nativePath(replacement).c_str(), nativePath(live).c_str()) != 0) {
        throw std::runtime_error("Cannot put " + nativePath(replacement) + " in place of " +
                                 nativePath(live) + ": " + systemError());
    }
    syncFolder(QFileInfo(live).absolutePath());
}
