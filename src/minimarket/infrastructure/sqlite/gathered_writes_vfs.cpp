/*
 * Puts a write buffer between SQLite and the platform's files. gatheredOpen opens the real file
 * and gives the main database a buffer; gatheredWrite appends to it while writes are adjacent, and
 * settle passes the run on as one write. Methods whose result depends on the file's bytes settle
 * first and then forward to the real file, while locking up and shared memory forward at once. The
 * state of a file lives in its GatheredFile, where a failed settle is kept. gatheredWritesVfsName
 * has to run before a connection is opened under that name, as it sets the platform VFS that
 * gatheredOpen calls.
 */
#include "minimarket/infrastructure/sqlite/gathered_writes_vfs.h"

#include <cstring>
#include <mutex>

namespace {

constexpr const char* vfsName = "brenlo-gathered-writes";
// The platform's file takes writes below 128 KiB only (it masks a write's length to 17 bits).
constexpr sqlite3_int64 gatheredBytes = 64 * 1024;
// A file-control code of this VFS's own, far above those SQLite defines; other VFSs answer it with
// SQLITE_NOTFOUND.
constexpr int writeGatheredOp = 0x42570001;

// SQLite hands this over as raw memory and no constructor runs, so gatheredOpen must set every
// field; a field added here needs a line there.
struct GatheredFile {
    sqlite3_file base; // first, as SQLite sees the file
    sqlite3_file* real;
    unsigned char* held; // the held pages; null for a file that is not gathered
    // File offset of the first held byte; it has a meaning only while heldBytes is above zero.
    sqlite3_int64 heldAt;
    sqlite3_int64 heldBytes;
    // The first failed write: every later write, read, sync and close answers it, so that a failure met
    // where SQLite ignores the result (an unlock) is still told by the next call that matters.
    int failure;
};

// The platform's file is laid out right after ours, in the memory SQLite gives for both.
constexpr int gatheredFileBytes = (sizeof(GatheredFile) + 7) & ~7;

sqlite3_vfs* platformVfs = nullptr;
// SQLite keeps the pointer it is given at registration, so this must live as long as the program.
sqlite3_vfs gatheredVfs;

// The cast holds because base is the first member, so both pointers have the same address.
GatheredFile* own(sqlite3_file* file) {
    return reinterpret_cast<GatheredFile*>(file);
}

sqlite3_file* realOf(sqlite3_file* file) {
    return own(file)->real;
}

// Writes the held pages.
int settle(GatheredFile* file) {
    // After a failure nothing more is written, so no later run lands behind a gap. The cast to int
    // cannot overflow, as at most 65536 bytes are held.
    if (file->failure == SQLITE_OK && file->heldBytes > 0) {
        file->failure = file->real->pMethods->xWrite(file->real, file->held,
                                                     static_cast<int>(file->heldBytes), file->heldAt);
    }
    // Emptied after a failure too: the bytes are given up and the kept code stands for them. With
    // the buffer empty, the next gatheredWrite comes through here again and returns that code.
    file->heldBytes = 0;
    return file->failure;
}

int gatheredClose(sqlite3_file* file) {
    GatheredFile* gathered = own(file);
    // Settling needs both the open real file and the buffer, so it comes before the close and the
    // free. Those two run even when it fails, and the write's error wins over the close's.
    const int written = settle(gathered);
    const int closed = gathered->real->pMethods->xClose(gathered->real);
    sqlite3_free(gathered->held);
    gathered->held = nullptr;
    return written != SQLITE_OK ? written : closed;
}

int gatheredRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    // Without this a read of a page still held would return the file's older bytes, or come up
    // short past its end.
    if (const int written = settle(own(file)); written != SQLITE_OK) {
        return written;
    }
    return realOf(file)->pMethods->xRead(realOf(file), data, amount, offset);
}

int gatheredWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    GatheredFile* gathered = own(file);
    if (gathered->held == nullptr) {
        return gathered->real->pMethods->xWrite(gathered->real, data, amount, offset);
    }
    // With 4096-byte pages, a page at 8192 is followed by one at 12288. Sixteen pages fill the
    // 65536 bytes; the seventeenth no longer fits, so the run is settled and a new one starts.
    // Writing a held page again does not follow either, which keeps writes in the order SQLite
    // made them.
    const bool follows = gathered->heldBytes > 0 && offset == gathered->heldAt + gathered->heldBytes &&
                         gathered->heldBytes + amount <= gatheredBytes;
    if (!follows) {
        if (const int written = settle(gathered); written != SQLITE_OK) {
            return written;
        }
    }
    // A write this large can never follow, so the buffer was settled just above and going straight
    // to the file keeps the order.
    if (amount > gatheredBytes) {
        return gathered->real->pMethods->xWrite(gathered->real, data, amount, offset);
    }
    if (gathered->heldBytes == 0) {
        gathered->heldAt = offset;
    }
    // It fits: either the sum was checked as part of follows, or the buffer is empty and the
    // amount is at most its size.
    std::memcpy(gathered->held + gathered->heldBytes, data, static_cast<std::size_t>(amount));
    gathered->heldBytes += amount;
    return SQLITE_OK;
}

int gatheredTruncate(sqlite3_file* file, sqlite3_int64 size) {
    // Pages held past the new end would otherwise be written later and make the file grow again.
    if (const int written = settle(own(file)); written != SQLITE_OK) {
        return written;
    }
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int gatheredSync(sqlite3_file* file, int flags) {
    // The real sync covers only what has reached the real file.
    if (const int written = settle(own(file)); written != SQLITE_OK) {
        return written;
    }
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int gatheredFileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (const int written = settle(own(file)); written != SQLITE_OK) {
        return written;
    }
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int gatheredLock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

// Another connection may read once the lock is let go.
int gatheredUnlock(sqlite3_file* file, int level) {
    // The write comes before the release, while the lock still guards the file; the lock is let go
    // even if the write failed.
    const int written = settle(own(file));
    const int unlocked = realOf(file)->pMethods->xUnlock(realOf(file), level);
    return written != SQLITE_OK ? written : unlocked;
}

int gatheredCheckReservedLock(sqlite3_file* file, int* reserved) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), reserved);
}

int gatheredFileControl(sqlite3_file* file, int op, void* argument) {
    // Settles for any code, since the platform may act on the file. Only this VFS's own code
    // returns the result here; for others a failure waits in the file's state for the next method
    // that reports it.
    const int written = settle(own(file));
    if (op == writeGatheredOp) {
        return written;
    }
    return realOf(file)->pMethods->xFileControl(realOf(file), op, argument);
}

int gatheredSectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int gatheredDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

int gatheredShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** mapped) {
    return realOf(file)->pMethods->xShmMap(realOf(file), region, regionSize, extend, mapped);
}

int gatheredShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, count, flags);
}

void gatheredShmBarrier(sqlite3_file* file) {
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int gatheredShmUnmap(sqlite3_file* file, int deleteFlag) {
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

// Version 2: no memory-mapped reads, which would not see the held pages.
const sqlite3_io_methods gatheredMethods = {
    2,
    gatheredClose,
    gatheredRead,
    gatheredWrite,
    gatheredTruncate,
    gatheredSync,
    gatheredFileSize,
    gatheredLock,
    gatheredUnlock,
    gatheredCheckReservedLock,
    gatheredFileControl,
    gatheredSectorSize,
    gatheredDeviceCharacteristics,
    gatheredShmMap,
    gatheredShmLock,
    gatheredShmBarrier,
    gatheredShmUnmap,
    nullptr,
    nullptr,
};

int gatheredOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    GatheredFile* gathered = own(file);
    gathered->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + gatheredFileBytes);
    // Null before the open, so that a failed open shows below whether the platform left a file
    // that must still be closed.
    gathered->real->pMethods = nullptr;
    gathered->held = nullptr;
    gathered->heldAt = 0;
    gathered->heldBytes = 0;
    gathered->failure = SQLITE_OK;
    // SQLite closes a file whose methods are set even when its open failed. They stay null until
    // success, because the failure path closes the real file itself.
    file->pMethods = nullptr;
    int opened = platformVfs->xOpen(platformVfs, name, gathered->real, flags, outFlags);
    // Journals, the WAL and temporary files keep a null buffer, so their writes pass straight
    // through.
    if (opened == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
        gathered->held = static_cast<unsigned char*>(sqlite3_malloc64(gatheredBytes));
        if (gathered->held == nullptr) {
            opened = SQLITE_NOMEM;
        }
    }
    if (opened != SQLITE_OK) {
        if (gathered->real->pMethods != nullptr) {
            gathered->real->pMethods->xClose(gathered->real);
        }
        return opened;
    }
    file->pMethods = &gatheredMethods;
    return SQLITE_OK;
}

} // namespace

const char* gatheredWritesVfsName() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        platformVfs = sqlite3_vfs_find(nullptr);
        // Everything but opening a file is the platform's own.
        gatheredVfs = *platformVfs;
        // The copied link belongs to the platform's place in SQLite's list of VFSs; registering
        // sets this one's own.
        gatheredVfs.pNext = nullptr;
        gatheredVfs.zName = vfsName;
        // Room for both structures in the one block that SQLite allocates per file.
        gatheredVfs.szOsFile = gatheredFileBytes + platformVfs->szOsFile;
        gatheredVfs.xOpen = gatheredOpen;
        sqlite3_vfs_register(&gatheredVfs, 0);
    });
    return vfsName;
}

int writeGatheredPages(sqlite3* connection) {
    // "main" is the connection's own database, not an attached one; the call ends in
    // gatheredFileControl, which settles.
    return sqlite3_file_control(connection, "main", writeGatheredOp, nullptr);
}
