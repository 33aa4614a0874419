#include "minimarket/infrastructure/sqlite/store_snapshot.h"

#include "minimarket/infrastructure/sqlite/gathered_writes_vfs.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

// Every table of the store; a copy without one of them is not a store.
constexpr std::array<const char*, 7> storeTables{"store_settings",     "categories", "products",
                                                 "product_categories", "sales",      "sale_lines",
                                                 "stock_movements"};

const QString partSuffix = QStringLiteral(".part");

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

using Reason = StoreCopyError::Reason;

// The reason a failed system call gives, for the folder that was being written.
Reason reasonOf(int error, const QString& folder) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // a file larger than the drive takes (4 GiB on FAT)
        return Reason::diskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return Reason::readOnly;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
        return QFileInfo(folder).isDir() ? Reason::failed : Reason::folderMissing;
    default:
        return Reason::failed;
    }
}

[[noreturn]] void throwSystemError(const std::string& what, int error, const QString& folder) {
    throw StoreCopyError(reasonOf(error, folder), what + ": " + std::strerror(error));
}

// A SQLite failure while the copy is written, told by what the disk said where SQLite knows it.
[[noreturn]] void throwWriteError(const SQLite::Exception& error, sqlite3* destination,
                                  const QString& folder) {
    const int code = error.getErrorCode() & 0xff;
    if (code == SQLITE_FULL) {
        throw StoreCopyError(Reason::diskFull, error.what());
    }
    if (code == SQLITE_READONLY) {
        throw StoreCopyError(Reason::readOnly, error.what());
    }
    const int system = destination != nullptr ? sqlite3_system_errno(destination) : 0;
    if (system != 0) {
        throw StoreCopyError(reasonOf(system, folder),
                             std::string(error.what()) + ": " + std::strerror(system));
    }
    throw StoreCopyError(QFileInfo(folder).isDir() ? Reason::failed : Reason::folderMissing, error.what());
}

void syncPath(const QString& path, int flags, const QString& folder) {
    const int handle = ::open(nativePath(path).c_str(), flags | O_CLOEXEC);
    if (handle < 0) {
        throwSystemError("Cannot open " + nativePath(path) + " to sync it", errno, folder);
    }
    const int synced = ::fsync(handle);
    const int error = errno;
    ::close(handle);
    if (synced != 0) {
        throwSystemError("Cannot sync " + nativePath(path), error, folder);
    }
}

std::int64_t countOf(SQLite::Database& connection, const char* sql) {
    return connection.execAndGet(sql).getInt64();
}

StoreContents contentsOf(SQLite::Database& connection) {
    StoreContents contents;
    SQLite::Statement name(connection, "SELECT value FROM store_settings WHERE key = ?");
    name.bind(1, "store_name");
    if (name.executeStep()) {
        contents.shopName = QString::fromStdString(name.getColumn(0).getString());
    }
    contents.products = countOf(connection, "SELECT count(*) FROM products");
    contents.sales = countOf(connection, "SELECT count(*) FROM sales");
    SQLite::Statement newest(connection, "SELECT max(occurred_at) FROM sales");
    if (newest.executeStep() && !newest.getColumn(0).isNull()) {
        contents.newestSaleAt = QString::fromStdString(newest.getColumn(0).getString());
    }
    return contents;
}

// Removes the file when it goes out of scope, unless it was kept.
class RemovedUnlessKept {
public:
    explicit RemovedUnlessKept(QString path)
        : _path(std::move(path)) {}
    ~RemovedUnlessKept() {
        if (!_kept) {
            removeWithSideFiles(_path);
        }
    }
    RemovedUnlessKept(const RemovedUnlessKept&) = delete;
    RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;

    void keep() { _kept = true; }

private:
    QString _path;
    bool _kept = false;
};

// Creates (or empties) the file that the copy is written to; a folder that is missing or cannot be
// written is told here, before anything is read.
void createEmpty(const QString& path, const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        throw StoreCopyError(Reason::folderMissing, "The folder " + nativePath(folder) + " is not there");
    }
    const int handle = ::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0) {
        throwSystemError("Cannot create " + nativePath(path), errno, folder);
    }
    ::close(handle);
}

// Gives the copy its blocks before it is written, so that a disk too full for it is told before anything
// is copied. Filesystems that cannot (FAT on a USB drive) find out as they write.
void reserveBlocks(const QString& part, off_t size, const QString& folder) {
    const int handle = ::open(nativePath(part).c_str(), O_WRONLY | O_CLOEXEC);
    if (handle < 0) {
        throwSystemError("Cannot open " + nativePath(part), errno, folder);
    }
    const int reserved = ::fallocate(handle, FALLOC_FL_KEEP_SIZE, 0, size);
    const int error = errno;
    ::close(handle);
    if (reserved != 0 && error != EOPNOTSUPP && error != ENOSYS) {
        throwSystemError("Cannot reserve " + std::to_string(size) + " bytes for " + nativePath(part), error,
                         folder);
    }
}

// Syncs a file while it is written, a step at a time, on a thread of its own, at most one step behind the
// writer. Left to the end, the sync of a copy as large as the store sends it all to the disk at once, and
// every other sync waits behind it meanwhile, the counter's commit of a sale among them; a step's few
// megabytes keep that wait to milliseconds, and the disk writes one step while the next is copied.
class SteppedSync {
public:
    SteppedSync(const QString& path, const QString& folder)
        : _path(path)
        , _folder(folder)
        , _handle(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC)) {
        if (_handle < 0) {
            throwSystemError("Cannot open " + nativePath(path) + " to sync it", errno, folder);
        }
    }
    ~SteppedSync() {
        if (_syncing.valid()) {
            _syncing.wait();
        }
        ::close(_handle);
    }
    SteppedSync(const SteppedSync&) = delete;
    SteppedSync& operator=(const SteppedSync&) = delete;

    // After each step: waits for the sync of the step before, and starts this one's.
    void step() {
        finish();
        _syncing = std::async(std::launch::async,
                              [handle = _handle] { return ::fdatasync(handle) == 0 ? 0 : errno; });
    }

    // Waits for the last sync started.
    void finish() {
        if (!_syncing.valid()) {
            return;
        }
        if (const int error = _syncing.get(); error != 0) {
            throwSystemError("Cannot sync " + nativePath(_path), error, _folder);
        }
    }

private:
    QString _path;
    QString _folder;
    int _handle;
    std::future<int> _syncing;
};

// Copies the state that the source's open read transaction sees into the empty file at `part`.
void copyPages(SQLite::Database& source, const QString& part, const QString& folder,
               const std::atomic<bool>* stop, int pagesPerStep) {
    std::optional<SQLite::Database> destination;
    try {
        // Its pages gathered into large writes: SQLite alone writes a page per system call.
        destination.emplace(nativePath(part), SQLite::OPEN_READWRITE, 0, gatheredWritesVfsName());
        // A copy cut short is never used: it needs no journal, and it is synced step by step below.
        destination->exec("PRAGMA journal_mode = OFF");
        destination->exec("PRAGMA synchronous = OFF");
        reserveBlocks(part,
                      static_cast<off_t>(countOf(source, "PRAGMA page_count")) *
                          countOf(source, "PRAGMA page_size"),
                      folder);
        SQLite::Backup backup(*destination, source);
        SteppedSync synced(part, folder);
        int result = SQLITE_OK;
        while (result != SQLITE_DONE) {
            if (stop != nullptr && stop->load()) {
                throw StoreCopyError(Reason::stopped, "The snapshot was stopped");
            }
            result = backup.executeStep(pagesPerStep);
            if (result == SQLITE_BUSY || result == SQLITE_LOCKED) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The step's last pages are written before its sync starts.
            if (const int written = writeGatheredPages(destination->getHandle()); written != SQLITE_OK) {
                throw SQLite::Exception("Cannot write the copy", written);
            }
            synced.step();
        }
        synced.finish();
    } catch (const SQLite::Exception& error) {
        throwWriteError(error, destination ? destination->getHandle() : nullptr, folder);
    }
}

// The copy keeps the live store's write-ahead-log mode in its header; a copy is one file, so it is put
// back to a rollback journal, which also lets it be opened read-only anywhere.
void makeSingleFile(const QString& part, const QString& folder) {
    try {
        SQLite::Database copy(nativePath(part), SQLite::OPEN_READWRITE);
        // Synced once verified, with whatever the steps left.
        copy.exec("PRAGMA synchronous = OFF");
        copy.exec("PRAGMA journal_mode = DELETE");
    } catch (const SQLite::Exception& error) {
        throwWriteError(error, nullptr, folder);
    }
}

// SQLite's quick check of each table with its indexes, and of the schema with the list of free pages,
// shared out between the copy's connection and one more. The check of the whole file on one connection is a
// single core's work, seconds for a store of a gigabyte; what it adds is a page that nothing uses (it holds
// no row) and a page claimed by two tables checked apart. The first finding, or "ok"; a finding or a failure
// on either connection ends the other's work.
std::string quickCheckOfEveryTable(SQLite::Database& copy, const QString& path) {
    std::vector<std::string> tables{"sqlite_schema"};
    SQLite::Statement names(copy, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    while (names.executeStep()) {
        tables.push_back(names.getColumn(0).getString());
    }
    // The largest first, so that the two end together.
    constexpr std::array<std::string_view, 3> largest{"sale_lines", "stock_movements", "sales"};
    const auto rank = [&](const std::string& table) {
        return std::find(largest.begin(), largest.end(), table) - largest.begin();
    };
    std::stable_sort(tables.begin(), tables.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });

    std::atomic<std::size_t> next = 0;
    const auto checkTables = [&](SQLite::Database& connection) {
        try {
            SQLite::Statement check(connection, "SELECT quick_check FROM pragma_quick_check(?)");
            for (std::size_t i = next++; i < tables.size(); i = next++) {
                check.bind(1, tables[i]);
                while (check.executeStep()) {
                    if (std::string finding = check.getColumn(0).getString(); finding != "ok") {
                        next = tables.size();
                        return finding;
                    }
                }
                check.reset();
            }
            return std::string("ok");
        } catch (...) {
            next = tables.size();
            throw;
        }
    };
    auto other = std::async(std::launch::async, [&] {
        SQLite::Database connection(nativePath(path), SQLite::OPEN_READONLY);
        return checkTables(connection);
    });
    const std::string here = checkTables(copy);
    const std::string there = other.get();
    return here != "ok" ? here : there;
}

} // namespace

StoreCopyError::StoreCopyError(Reason reason, const std::string& message)
    : std::runtime_error(message)
    , _reason(reason) {}

StoreSnapshot takeStoreSnapshot(const QString& livePath, const QString& folder,
                                const std::function<QString(const StoreContents&)>& fileName,
                                const std::atomic<bool>* stop, int pagesPerStep) {
    // Named for the time it was asked for; its final name waits for what it holds.
    const QString part =
        QDir(folder).filePath(QStringLiteral("tienda_en_curso_%1%2")
                                  .arg(QString::number(QDateTime::currentMSecsSinceEpoch()), partSuffix));
    RemovedUnlessKept partFile(part);
    createEmpty(part, folder);

    StoreContents live;
    {
        std::optional<SQLite::Database> source;
        try {
            source.emplace(nativePath(livePath), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
                           SqliteMinimarketDatabase::busyTimeoutMs);
            // One read transaction for the count and the copy: both see the same state of the store.
            source->exec("BEGIN");
            live = contentsOf(*source);
        } catch (const SQLite::Exception& error) {
            throw StoreCopyError(Reason::failed, std::string("Cannot read the live store: ") + error.what());
        }
        copyPages(*source, part, folder, stop, pagesPerStep);
    }
    makeSingleFile(part, folder);

    const StoreContents copied = verifyStoreCopy(part);
    if (copied.sales != live.sales || copied.products != live.products) {
        throw StoreCopyError(Reason::unsound, "The copy holds " + std::to_string(copied.sales) +
                                                  " sales where the store held " +
                                                  std::to_string(live.sales));
    }
    for (const char* suffix : sqliteSideFileSuffixes) {
        QFile::remove(part + QLatin1String(suffix));
    }
    syncPath(part, O_RDONLY, folder);
    const QString destination = QDir(folder).filePath(fileName(copied));
    const qint64 size = QFileInfo(part).size();
    renameDurably(part, destination);
    partFile.keep();
    return {destination, copied, size};
}

bool storeHasSales(const QString& path) {
    SQLite::Database store(nativePath(path), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
                           SqliteMinimarketDatabase::busyTimeoutMs);
    return store.execAndGet("SELECT EXISTS (SELECT 1 FROM sales)").getInt() != 0;
}

StoreContents verifyStoreCopy(const QString& path) {
    try {
        SQLite::Database copy(nativePath(path), SQLite::OPEN_READONLY);
        const std::string check = quickCheckOfEveryTable(copy, path);
        if (check != "ok") {
            throw StoreCopyError(Reason::unsound, "The copy fails the quick check: " + check);
        }
        const int version = copy.execAndGet("PRAGMA user_version").getInt();
        if (version > SqliteMinimarketDatabase::schemaVersion) {
            throw StoreCopyError(Reason::newerVersion,
                                 NewerSchemaError(version, SqliteMinimarketDatabase::schemaVersion).what());
        }
        if (version < 1) {
            throw StoreCopyError(Reason::unsound, "The copy has no store schema");
        }
        SQLite::Statement table(copy, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?");
        for (const char* name : storeTables) {
            table.bind(1, name);
            if (!table.executeStep()) {
                throw StoreCopyError(Reason::unsound, std::string("The copy has no table ") + name);
            }
            table.reset();
        }
        return contentsOf(copy);
    } catch (const SQLite::Exception& error) {
        throw StoreCopyError(Reason::unsound,
                             std::string("The copy is not a readable store: ") + error.what());
    }
}

StoreContents readStoreContents(const QString& path) {
    SQLite::Database store(nativePath(path), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
                           SqliteMinimarketDatabase::busyTimeoutMs);
    return contentsOf(store);
}

void copyFileDurably(const QString& source, const QString& destination) {
    const QString folder = QFileInfo(destination).absolutePath();
    const QString part = destination + partSuffix;
    RemovedUnlessKept partFile(part);
    createEmpty(part, folder);
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        throw StoreCopyError(QFileInfo::exists(source) ? Reason::failed : Reason::folderMissing,
                             "Cannot read " + nativePath(source) + ": " + from.errorString().toStdString());
    }
    QFile to(part);
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throwSystemError("Cannot write " + nativePath(part), errno, folder);
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = from.read(buffer.data(), buffer.size());
        if (read < 0) {
            throw StoreCopyError(Reason::failed, "Cannot read " + nativePath(source));
        }
        if (read == 0) {
            break;
        }
        if (to.write(buffer.constData(), read) != read || !to.flush()) {
            throwSystemError("Cannot write " + nativePath(part), errno, folder);
        }
    }
    if (::fsync(to.handle()) != 0) {
        throwSystemError("Cannot sync " + nativePath(part), errno, folder);
    }
    to.close();
    renameDurably(part, destination);
    partFile.keep();
}

void renameDurably(const QString& from, const QString& to) {
    const QString folder = QFileInfo(to).absolutePath();
    if (std::rename(nativePath(from).c_str(), nativePath(to).c_str()) != 0) {
        throwSystemError("Cannot rename " + nativePath(from) + " to " + nativePath(to), errno, folder);
    }
    syncPath(folder, O_RDONLY | O_DIRECTORY, folder);
}

void removeWithSideFiles(const QString& path) {
    QFile::remove(path);
    for (const char* suffix : sqliteSideFileSuffixes) {
        QFile::remove(path + QLatin1String(suffix));
    }
}
