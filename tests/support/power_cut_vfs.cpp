/*
 * Sits between SQLite and the system's VFS and models what a disk would hold after a sudden stop.
 * Writes and truncations of databases, journals and WAL files reach the real file and are also
 * queued as pending; a sync moves the queue into the durable content. writeDiskAfter builds files
 * in another folder from the durable content and some or all of the pending operations. The
 * beforeOperation hook runs ahead of each write, truncation, sync or deletion of a followed file,
 * so a test can stop or take a picture there.
 */
#include "support/power_cut_vfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// A file opened through the VFS: the system's file follows it in the same allocation.
struct ShimFile {
    // Must stay the first member: SQLite hands over a sqlite3_file pointer, which shim() casts to
    // the whole struct.
    sqlite3_file base;
    PowerCutVfs* vfs;
    PowerCutVfs::FollowedFile* followed; // none for files that are not followed (temporary ones)
    sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile& shim(sqlite3_file* file) {
    return *reinterpret_cast<ShimFile*>(file);
}

PowerCutVfs& owner(sqlite3_vfs* vfs) {
    return *static_cast<PowerCutVfs*>(vfs->pAppData);
}

std::string contentOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// For a truncation the offset is the new size. A write past the end fills the gap with zeros, as a
// file system does: 4 bytes at offset 10 of a 6-byte content grow it to 14, with bytes 6 to 9
// zero.
void apply(std::string& content, const PowerCutVfs::Operation& operation) {
    if (operation.truncation) {
        content.resize(static_cast<std::size_t>(operation.offset));
        return;
    }
    const auto end = static_cast<std::size_t>(operation.offset) + operation.data.size();
    if (content.size() < end) {
        content.resize(end, '\0');
    }
    content.replace(static_cast<std::size_t>(operation.offset), operation.data.size(), operation.data);
}

// Called ahead of the system's own call, so the hook sees the files without the coming operation.
void before(ShimFile& file) {
    if (file.followed != nullptr && file.vfs->beforeOperation) {
        file.vfs->beforeOperation();
    }
}

// Closing is not a sync: the entry in files stays, together with its pending operations.
int closeFile(sqlite3_file* file) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xClose(system);
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xRead(system, buffer, amount, offset);
}

int writeFile(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    ShimFile& self = shim(file);
    before(self);
    const int result = self.system()->pMethods->xWrite(self.system(), data, amount, offset);
    // Only operations that succeeded are queued. The bytes are copied because the buffer belongs
    // to SQLite and may change after the call.
    if (result == SQLITE_OK && self.followed != nullptr) {
        self.followed->pending.push_back(
            {false, offset, std::string(static_cast<const char*>(data), static_cast<std::size_t>(amount))});
    }
    return result;
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size) {
    ShimFile& self = shim(file);
    before(self);
    const int result = self.system()->pMethods->xTruncate(self.system(), size);
    if (result == SQLITE_OK && self.followed != nullptr) {
        self.followed->pending.push_back({true, size, {}});
    }
    return result;
}

// Only the followed disk is made durable: the files themselves are never read after a real power cut,
// and not waiting for the real disk keeps the test quick.
int syncFile(sqlite3_file* file, int flags) {
    ShimFile& self = shim(file);
    before(self);
    const int result =
        self.followed != nullptr ? SQLITE_OK : self.system()->pMethods->xSync(self.system(), flags);
    if (result == SQLITE_OK && self.followed != nullptr) {
        // The order matters, since a later operation may overlap an earlier one: "AB" at 0 and
        // then "C" at 1 must leave "AC".
        for (const PowerCutVfs::Operation& operation : self.followed->pending) {
            apply(self.followed->durable, operation);
        }
        self.followed->pending.clear();
    }
    return result;
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xFileSize(system, size);
}

int lock(sqlite3_file* file, int level) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xLock(system, level);
}

int unlock(sqlite3_file* file, int level) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xUnlock(system, level);
}

int checkReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xCheckReservedLock(system, reserved);
}

int fileControl(sqlite3_file* file, int operation, void* argument) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xFileControl(system, operation, argument);
}

int sectorSize(sqlite3_file* file) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xSectorSize(system);
}

int deviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xDeviceCharacteristics(system);
}

// The shared-memory index of WAL mode goes straight to the system and is not recorded; SQLite can
// rebuild it from the WAL file.
int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xShmMap(system, region, size, extend, memory);
}

int shmLock(sqlite3_file* file, int offset, int count, int flags) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xShmLock(system, offset, count, flags);
}

void shmBarrier(sqlite3_file* file) {
    sqlite3_file* system = shim(file).system();
    system->pMethods->xShmBarrier(system);
}

int shmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* system = shim(file).system();
    return system->pMethods->xShmUnmap(system, deleteFlag);
}

// Memory-mapped reads would pass the writes by; the files are read through xRead only.
int fetch(sqlite3_file*, sqlite3_int64, int, void** pointer) {
    *pointer = nullptr;
    return SQLITE_OK;
}

// fetch hands out no mapping, so there is nothing to release.
int unfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// The entries follow the field order of sqlite3_io_methods. Version 3 is the one that includes
// fetch and unfetch.
const sqlite3_io_methods shimMethods = {
    3,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lock,
    unlock,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    PowerCutVfs& self = owner(vfs);
    ShimFile& opened = shim(file);
    opened.vfs = &self;
    opened.followed = nullptr;
    const int result = self.system->xOpen(self.system, name, opened.system(), flags, outFlags);
    if (result != SQLITE_OK) {
        // SQLite calls xClose even after a failed open unless the methods are null, and here there
        // is no open system file to close.
        opened.base.pMethods = nullptr;
        return result;
    }
    opened.base.pMethods = &shimMethods;
    constexpr int followedKinds = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL;
    // Temporary files may come without a name, and other kinds of file pass through unrecorded.
    if (name != nullptr && (flags & followedKinds) != 0) {
        auto [found, isNew] = self.files.try_emplace(name);
        // A name that is already known and was not deleted keeps its entry, so writes from an
        // earlier handle still wait for a sync.
        if (isNew || found->second.deletedUnsynced) {
            // What the disk holds now is what it holds durably: the file was closed, or never written.
            found->second = PowerCutVfs::FollowedFile{contentOf(name), {}, false};
        }
        opened.followed = &found->second;
    }
    return SQLITE_OK;
}

int deleteFile(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    PowerCutVfs& self = owner(vfs);
    // The iterator is used again after the hook has run, so the hook must not remove entries from
    // files.
    const auto found = self.files.find(name);
    if (found != self.files.end() && self.beforeOperation) {
        self.beforeOperation();
    }
    const int result = self.system->xDelete(self.system, name, syncDirectory);
    if (result == SQLITE_OK && found != self.files.end()) {
        // A synced deletion is final and the entry goes. Without the sync the file may come back
        // after a power cut, so its content is kept and only marked.
        if (syncDirectory != 0) {
            self.files.erase(found);
        } else {
            found->second.deletedUnsynced = true;
        }
    }
    return result;
}

int access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    sqlite3_vfs* system = owner(vfs).system;
    return system->xAccess(system, name, flags, result);
}

int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    sqlite3_vfs* system = owner(vfs).system;
    return system->xFullPathname(system, name, size, out);
}

int randomness(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* system = owner(vfs).system;
    return system->xRandomness(system, size, out);
}

int sleep(sqlite3_vfs* vfs, int microseconds) {
    sqlite3_vfs* system = owner(vfs).system;
    return system->xSleep(system, microseconds);
}

int currentTime(sqlite3_vfs* vfs, double* now) {
    sqlite3_vfs* system = owner(vfs).system;
    return system->xCurrentTime(system, now);
}

int lastError(sqlite3_vfs* vfs, int size, char* out) {
    sqlite3_vfs* system = owner(vfs).system;
    return system->xGetLastError(system, size, out);
}

int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    sqlite3_vfs* system = owner(vfs).system;
    return system->xCurrentTimeInt64(system, now);
}

// Some of the sectors of the write, each kept or not at random.
void tear(std::string& content, const PowerCutVfs::Operation& write, std::mt19937& random) {
    constexpr std::size_t sector = 512;
    // A 4096-byte write at offset 8192 becomes eight pieces, from 8192 up to 11776, each with its
    // own draw. Pieces are counted from the start of the write, and substr shortens the last one
    // when the size is not a multiple of 512.
    for (std::size_t start = 0; start < write.data.size(); start += sector) {
        if (random() % 2 == 0) {
            apply(content, {false, write.offset + static_cast<sqlite3_int64>(start),
                            write.data.substr(start, sector)});
        }
    }
}

} // namespace

PowerCutVfs::PowerCutVfs()
    : system(sqlite3_vfs_find(nullptr)) {
    _vfs.iVersion = 2;
    // SQLite allocates this many bytes for each open file, so it must cover the shim and the
    // system's file placed behind it.
    _vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + system->szOsFile;
    _vfs.mxPathname = system->mxPathname;
    _vfs.zName = "power_cut";
    _vfs.pAppData = this;
    _vfs.xOpen = openFile;
    _vfs.xDelete = deleteFile;
    _vfs.xAccess = access;
    _vfs.xFullPathname = fullPathname;
    _vfs.xRandomness = randomness;
    _vfs.xSleep = sleep;
    _vfs.xCurrentTime = currentTime;
    _vfs.xGetLastError = lastError;
    _vfs.xCurrentTimeInt64 = currentTimeInt64;
    // The 1 makes this the default VFS, so code that opens a database without naming a VFS goes
    // through it too.
    if (sqlite3_vfs_register(&_vfs, 1) != SQLITE_OK) {
        throw std::runtime_error("Cannot register the power cut VFS");
    }
}

// Connections opened through this VFS must be closed first, because their files point back to this
// object.
PowerCutVfs::~PowerCutVfs() {
    sqlite3_vfs_unregister(&_vfs);
    sqlite3_vfs_register(system, 1);
}

// Rebuilds each followed file in memory and writes it under its bare file name, so followed files
// from different folders need different names. The object's own record is left unchanged, and
// several pictures can be taken from the same moment.
void PowerCutVfs::writeDiskAfter(Cut cut, const QString& folder, std::mt19937& random) const {
    for (const auto& [path, file] : files) {
        std::string content;
        // The system outlives a killed process and still holds all it was given, so every pending
        // operation counts, in order, and a deletion stands even without a sync.
        if (cut == Cut::processKill) {
            if (file.deletedUnsynced) {
                continue;
            }
            content = file.durable;
            for (const Operation& operation : file.pending) {
                apply(content, operation);
            }
        } else {
            // An unsynced deletion is undone in about half of the draws; the file then returns
            // with its pending operations drawn as usual.
            if (file.deletedUnsynced && random() % 2 == 0) {
                continue;
            }
            content = file.durable;
            for (const Operation& operation : file.pending) {
                // Each operation is drawn by itself, so a later one can survive an earlier one
                // that was lost. With 4096 durable bytes and pages appended at 4096 and 8192,
                // losing the first and keeping the second gives 12288 bytes with zeros in the
                // middle.
                switch (random() % 3) {
                case 0:
                    apply(content, operation);
                    break;
                case 1:
                    // A truncation cannot be half done, so this draw leaves it out as well: it
                    // takes effect in one case of three.
                    if (!operation.truncation) {
                        tear(content, operation, random);
                    }
                    break;
                default:
                    break; // lost
                }
            }
        }
        QFile out(QDir(folder).filePath(QFileInfo(QString::fromStdString(path)).fileName()));
        // Opening for writing empties a file left by an earlier picture, and a short write counts
        // as a failure.
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(content.data(), static_cast<qint64>(content.size())) !=
                static_cast<qint64>(content.size())) {
            throw std::runtime_error("Cannot write the picture of " + path);
        }
    }
}
