/*
 * Sends a raw job to a CUPS queue from a coroutine while the blocking libcups calls run on a
 * detached thread. Both sides share one CupsJob: the coroutine fills it before the thread starts,
 * the thread stores any failure and then sets done, and the coroutine reads the failure after it
 * has seen done. That order, with the release store and acquire load, is what makes the plain
 * exception pointer readable across threads.
 */
#include "minimarket/infrastructure/printing/printer_error.h"
#include "minimarket/infrastructure/printing/receipt_transports.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <atomic>
#include <cups/cups.h>
#include <exception>
#include <memory>
#include <thread>

namespace {

constexpr std::chrono::milliseconds pollEvery{10};

struct CupsJob {
    std::string queue;
    QByteArray bytes;
    int timeoutMs = 0;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
};

[[noreturn]] void refused(const std::string& what) {
    // libcups keeps its last error per thread, so this has to run on the thread whose call failed,
    // before another CUPS call replaces the text.
    throw PrinterError(PrinterError::Cause::queueRefused, what + ": " + cupsLastErrorString());
}

// On the job's own thread; everything it touches is the job's.
void submit(CupsJob& job) {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                job.timeoutMs, nullptr);
    if (http == nullptr) {
        refused("Cannot reach the CUPS server");
    }
    const std::unique_ptr<http_t, void (*)(http_t*)> connection(http, httpClose);
    cups_dest_t* destination = cupsGetNamedDest(http, job.queue.c_str(), nullptr);
    if (destination == nullptr) {
        refused("No CUPS queue named " + job.queue);
    }
    // The lookup just proves that the queue exists; the calls below address it by name.
    cupsFreeDests(1, destination);
    const int id = cupsCreateJob(http, job.queue.c_str(), "Brenlo", 0, nullptr);
    if (id == 0) {
        refused("CUPS refused the job");
    }
    // Start, write and finish must run in this order, and || stops at the first that fails.
    if (cupsStartDocument(http, job.queue.c_str(), id, "comprobante", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(http, job.bytes.constData(), static_cast<size_t>(job.bytes.size())) !=
            HTTP_STATUS_CONTINUE ||
        cupsFinishDocument(http, job.queue.c_str()) != IPP_STATUS_OK) {
        refused("CUPS did not take the job");
    }
}

} // namespace

QCoro::Task<> sendToCupsQueue(QString queue, QByteArray job, std::chrono::milliseconds limit) {
    auto cupsJob = std::make_shared<CupsJob>();
    cupsJob->queue = queue.toStdString();
    cupsJob->bytes = std::move(job);
    cupsJob->timeoutMs = static_cast<int>(limit.count());
    // Detached on purpose: a CUPS server that hangs keeps the thread, not the program; the job's state
    // is shared, so the thread may outlive this wait.
    std::thread([cupsJob] {
        try {
            submit(*cupsJob);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is carried
            // over to the waiting coroutine.
            cupsJob->failure = std::current_exception();
        }
        cupsJob->done.store(true, std::memory_order_release);
    }).detach();

    const QDeadlineTimer deadline(limit);
    while (!cupsJob->done.load(std::memory_order_acquire)) {
        // Looked at after done, so a job that finishes during the last sleep still counts as
        // taken.
        if (deadline.hasExpired()) {
            throw PrinterError(PrinterError::Cause::timedOut, "CUPS did not take the job in time");
        }
        co_await QCoro::sleepFor(pollEvery);
    }
    if (cupsJob->failure) {
        std::rethrow_exception(cupsJob->failure);
    }
}
