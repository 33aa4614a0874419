#pragma once

#include <QString>
#include <stdexcept>

// A file that cannot stand in for the local inventory database. Its message says why, in English.
class UnsoundLocalInventoryCopy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks a copy of the local inventory database before it may replace the live file: it opens as SQLite,
// passes SQLite's integrity check and holds every table of the store. Opens it read-only and leaves it
// as it was. Throws UnsoundLocalInventoryCopy otherwise.
void checkLocalInventoryCopy(const QString& path);

// Puts the replacement in the live file's place by one rename in the same folder, so that a crash or a
// full disk leaves either the old file or the new one, never a mixture. The journals of the old file
// (-journal, -wal, -shm) are removed first: SQLite would otherwise apply them to the new one. Nobody may
// hold the live file open meanwhile. Throws std::runtime_error when the file cannot be replaced; the live
// file is then as it was, without its journals.
void replaceLocalInventoryFile(const QString& replacement, const QString& live);
