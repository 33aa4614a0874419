#pragma once

#include <stdexcept>
#include <string>

// A receipt that did not reach its printer or file, and why, so that the shop is told what to look at.
class PrinterError : public std::runtime_error {
public:
    enum class Cause {
        notSet,         // no destination, or its address is missing
        refused,        // nothing listens at the printer's address
        unreachable,    // the host is unknown or the network cannot reach it
        timedOut,       // the connection or the write did not finish in time
        closedMidWrite, // the printer hung up before it took every byte
        deviceMissing,  // the device file does not exist
        deviceDenied,   // the device file cannot be written by this user
        deviceFailed,   // the device refused the write
        queueRefused,   // CUPS refused the job or the queue
        fileFailed,     // the PDF could not be written
    };

    PrinterError(Cause cause, const std::string& detail)
        : std::runtime_error(detail)
        , _cause(cause) {}

    Cause cause() const { return _cause; }

private:
    Cause _cause;
};
