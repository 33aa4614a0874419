#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <future>
#include <thread>

// While it lives, this thread is held to the permission bits of files and folders, as a shop's own user
// account is. A test run as root (a CI container) would otherwise write through any read-only mode.
class PermissionBitsEnforced {
public:
    PermissionBitsEnforced();
    ~PermissionBitsEnforced();
    PermissionBitsEnforced(const PermissionBitsEnforced&) = delete;
    PermissionBitsEnforced& operator=(const PermissionBitsEnforced&) = delete;

private:
    bool _dropped = false;
};

// What a file holds and when it was last written, to show that something left it untouched.
struct FileState {
    QByteArray contents;
    QDateTime modified;

    static FileState of(const QString& path);
    bool operator==(const FileState&) const = default;
};

// Another program holding the store file: an exclusive lock taken on a thread of its own and let go after
// the given time. The constructor returns once the lock is held.
class ForeignLock {
public:
    ForeignLock(const QString& path, std::chrono::milliseconds holdFor);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
    std::thread _holder;
};
