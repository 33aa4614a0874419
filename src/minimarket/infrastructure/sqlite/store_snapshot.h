#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// What a copy of the store holds, as a restore shows it beside the live store.
struct StoreContents {
    QString shopName;          // empty when the shop was never named
    std::int64_t products = 0; // archived ones included
    std::int64_t sales = 0;    // cancelled ones included
    QString newestSaleAt;      // the newest sale's stored occurred_at (UTC); empty without sales
};

// Why a copy of the store could not be taken, verified or put in place. The message is English, for the
// log; the reason is what a person is told.
class StoreCopyError : public std::runtime_error {
public:
    enum class Reason {
        folderMissing, // the destination folder is not there (a USB drive unplugged)
        readOnly,      // the folder or the file cannot be written
        diskFull,
        unsound,      // not a store, damaged, or not the state it should hold
        newerVersion, // written by a newer program
        stopped,      // the program asked the snapshot to stop (it is closing)
        failed,       // anything else: the message says what
    };

    StoreCopyError(Reason reason, const std::string& message);
    Reason reason() const { return _reason; }

private:
    Reason _reason;
};

// Takes a consistent copy of the live store (WAL mode, open and written by the program meanwhile) into
// the folder, under the name that `fileName` gives for what the copy holds, with SQLite's online backup API
// over a read-only connection of its own: one read transaction holds the state that is copied, so sales
// committed meanwhile are in the live store only. The copy is written as `<name>.part`, checked by
// verifyStoreCopy (its sales must be exactly those of the state copied), synced, and only then renamed to its
// name and the folder synced: a kill or power cut leaves at most a `.part` file, never a partial file under
// the copy's name. No file but the finished copy is left behind on any path. Runs on whatever thread calls
// it; `stop` (read between steps of `pagesPerStep` pages) ends it early with Reason::stopped. Throws
// StoreCopyError.
struct StoreSnapshot {
    QString path;
    StoreContents contents;
    qint64 size = 0;
};
StoreSnapshot takeStoreSnapshot(const QString& livePath, const QString& folder,
                                const std::function<QString(const StoreContents&)>& fileName,
                                const std::atomic<bool>* stop = nullptr, int pagesPerStep = 1024);

// Whether the store at that path holds any sale; read on a read-only connection of its own.
bool storeHasSales(const QString& path);

// Checks that a file can stand in for the store: it opens, passes SQLite's quick check, holds a schema
// version this program knows (a newer one is refused as start-up refuses it) and every table of the
// store. Opens it read-only and leaves it as it was. Throws StoreCopyError.
StoreContents verifyStoreCopy(const QString& path);

// What the store at that path holds, read on a read-only connection of its own.
StoreContents readStoreContents(const QString& path);

// Copies a file byte for byte into `destination` through `<destination>.part`, synced and renamed like a
// snapshot; for copies between folders, where SQLite has nothing to add. Throws StoreCopyError.
void copyFileDurably(const QString& source, const QString& destination);

// Renames within one folder and syncs the folder, so that the rename survives a power cut.
void renameDurably(const QString& from, const QString& to);

// The names SQLite may leave beside a database file.
inline constexpr const char* sqliteSideFileSuffixes[] = {"-journal", "-wal", "-shm"};

// Removes a file and whatever SQLite left beside it; missing files are no error.
void removeWithSideFiles(const QString& path);
