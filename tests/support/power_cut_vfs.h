#pragma once

#include <QString>
#include <functional>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

// A SQLite VFS over the system's default one that follows what a disk would keep through a power cut:
// for every database, journal and write-ahead log file, the content that its last sync made durable and
// the writes since. While it lives it is the default VFS of the process, so that every connection opened
// meanwhile goes through it; the test runs on one thread.
class PowerCutVfs {
public:
    PowerCutVfs();
    ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    // Called before every write, truncation, sync and deletion that reaches a followed file: a test
    // takes its pictures of the disk there, before the operation.
    std::function<void()> beforeOperation;

    enum class Cut {
        processKill, // the process dies: whatever the operating system was given stands
        powerCut,    // each write since its file's last sync is kept, lost or torn (some of its 512-byte
                     // sectors kept), at random; a deletion that was not made durable may be undone
    };

    // Writes into the folder, under their own names, the followed files as the disk would hold them
    // after that cut now.
    void writeDiskAfter(Cut cut, const QString& folder, std::mt19937& random) const;

    // What the VFS keeps of one followed file.
    struct Operation {
        bool truncation = false;
        sqlite3_int64 offset = 0; // the new size, for a truncation
        std::string data;
    };
    struct FollowedFile {
        std::string durable;
        std::vector<Operation> pending;
        bool deletedUnsynced = false;
    };

    std::map<std::string, FollowedFile> files;
    sqlite3_vfs* system = nullptr;

private:
    sqlite3_vfs _vfs{};
};
