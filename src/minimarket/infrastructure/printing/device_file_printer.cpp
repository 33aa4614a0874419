/*
 * Writes a job to a printer's device file in whatever pieces the device accepts, sleeping in the
 * event loop while it is full. One deadline, started after the open, covers the whole write and is
 * not renewed by progress. The descriptor lives in the coroutine's frame, so it is closed on
 * success, on a throw and when a suspended coroutine is destroyed.
 */
#include "minimarket/infrastructure/printing/printer_error.h"
#include "minimarket/infrastructure/printing/receipt_transports.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// How long a full device is left before it is tried again: a thermal printer takes some hundred bytes
// in that time.
constexpr std::chrono::milliseconds retryAfter{5};

class Descriptor {
public:
    explicit Descriptor(int fd)
        : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    // A copy would close the same descriptor number a second time, perhaps after the system had
    // given it to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// Takes errno by value, because building the message may itself change errno.
[[noreturn]] void failedToOpen(int error, const QString& path) {
    const std::string detail = path.toStdString() + ": " + std::strerror(error);
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        throw PrinterError(PrinterError::Cause::deviceMissing, detail);
    case EACCES:
    case EPERM:
    case EROFS:
        throw PrinterError(PrinterError::Cause::deviceDenied, detail);
    default:
        throw PrinterError(PrinterError::Cause::deviceFailed, detail);
    }
}

} // namespace

QCoro::Task<> sendToDeviceFile(QString path, QByteArray job, std::chrono::milliseconds limit) {
    // Without O_NONBLOCK a printer that is off makes open and write wait for as long as it stays off.
    const Descriptor device(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (device.get() < 0) {
        failedToOpen(errno, path);
    }
    const QDeadlineTimer deadline(limit);
    qsizetype sent = 0;
    while (sent < job.size()) {
        const ssize_t written =
            ::write(device.get(), job.constData() + sent, static_cast<size_t>(job.size() - sent));
        if (written > 0) {
            // A write may take part of the job: if 200 of 600 bytes go, the next call starts at
            // offset 200 and offers 400.
            sent += written;
            continue;
        }
        // A write of zero bytes sets no errno, so it is treated like a full device and tried again
        // later.
        const int error = written < 0 ? errno : EAGAIN;
        if (error == EINTR) {
            continue;
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            throw PrinterError(PrinterError::Cause::deviceFailed,
                               path.toStdString() + ": " + std::strerror(error));
        }
        // Reached after a write that took nothing, so bytes are offered at least once even with a
        // limit of zero.
        if (deadline.hasExpired()) {
            throw PrinterError(PrinterError::Cause::timedOut, "Printer device took no bytes in time");
        }
        co_await QCoro::sleepFor(retryAfter);
    }
}
