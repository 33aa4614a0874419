/*
 * Gives tests control over how files can be reached: by file permissions, by a comparison of
 * contents and time, and by a lock held from a second thread. PermissionBitsEnforced and
 * ForeignLock act in their constructors and undo it in their destructors. Capabilities belong to a
 * single thread, so the first must be destroyed on the thread that created it.
 */
#include "support/file_access.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <linux/capability.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capability bits over two 32-bit words; CAP_DAC_OVERRIDE lies in the
    // first.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

Capabilities threadCapabilities() {
    Capabilities capabilities;
    if (syscall(SYS_capget, &capabilities.header, capabilities.data) != 0) {
        throw std::runtime_error("capget failed");
    }
    return capabilities;
}

void setThreadCapabilities(Capabilities capabilities) {
    if (syscall(SYS_capset, &capabilities.header, capabilities.data) != 0) {
        throw std::runtime_error("capset failed");
    }
}

constexpr unsigned dacOverride = 1U << CAP_DAC_OVERRIDE;

} // namespace

PermissionBitsEnforced::PermissionBitsEnforced() {
    Capabilities capabilities = threadCapabilities();
    // With nothing to drop, _dropped stays false and the destructor raises nothing that was not
    // there before.
    if ((capabilities.data[0].effective & dacOverride) == 0) {
        return;
    }
    capabilities.data[0].effective &= ~dacOverride;
    setThreadCapabilities(capabilities);
    _dropped = true;
}

// The capability stays permitted, so it can be raised again.
PermissionBitsEnforced::~PermissionBitsEnforced() {
    if (_dropped) {
        Capabilities capabilities = threadCapabilities();
        capabilities.data[0].effective |= dacOverride;
        setThreadCapabilities(capabilities);
    }
}

FileState FileState::of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot read " + path.toStdString());
    }
    return {file.readAll(), QFileInfo(path).lastModified()};
}

ForeignLock::ForeignLock(const QString& path, std::chrono::milliseconds holdFor) {
    std::promise<void> locked;
    std::future<void> lockedFuture = locked.get_future();
    _holder = std::thread([file = path.toStdString(), holdFor, locked = std::move(locked)]() mutable {
        try {
            SQLite::Database other(file, SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            locked.set_value();
            std::this_thread::sleep_for(holdFor);
            // Ends the transaction and lets go of the file as the connection closes.
        } catch (...) {
            // A failure to open or lock reaches the constructor through the future.
            locked.set_exception(std::current_exception());
        }
    });
    try {
        lockedFuture.get();
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the program.
        _holder.join();
        throw;
    }
}

ForeignLock::~ForeignLock() {
    // Waits out whatever is left of holdFor.
    _holder.join();
}
