#include "minimarket/presentation/exports/sales_export_job.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/reports/sales_in_steps.h"

#include <QCoro/QCoroTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The progress bar: reading the sales and writing their rows go side by side; putting the file in place
// (a workbook is compressed then) takes the rest.
constexpr double readShare = 0.4;
constexpr double writeShare = 0.4;
// Steps read ahead of the writer at most: the reading is faster, and a year of rows waiting in memory
// would take hundreds of megabytes.
constexpr std::size_t stepsAhead = 8;

// A thread that runs the jobs handed to it, one after the other. Dropped, it drops the jobs not yet
// started and waits for the one running.
class WriterThread {
public:
    WriterThread()
        : _thread([this] { _run(); }) {}
    ~WriterThread() {
        {
            const std::lock_guard lock(_mutex);
            _jobs.clear();
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    // Jobs handed over and not yet started.
    std::size_t waiting() {
        const std::lock_guard lock(_mutex);
        return _jobs.size();
    }

    void post(std::function<void()> job) {
        {
            const std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _wake.notify_one();
    }

private:
    void _run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
                if (_jobs.empty()) {
                    return;
                }
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::thread _thread; // last: it starts once the rest is made
};

// What the writer's thread and the export share: the writer is used on that thread only.
struct Writing {
    std::unique_ptr<ExportFileWriter> writer;
    std::atomic<std::size_t> salesWritten = 0;
    std::atomic<bool> done = false;
    std::optional<FileWriteFailure> outcome;
};

} // namespace

QCoro::Task<std::optional<FileWriteFailure>> exportSales(MinimarketSalesController* model, ReportRange range,
                                                         ExportFormat format, QString path,
                                                         std::function<void(double)> progress) {
    const SaleSummaryList sales = model->sales();
    std::vector<std::uint32_t> positions = salesInRange(sales, range);
    const auto total = static_cast<double>(std::max<std::size_t>(positions.size(), 1));
    auto builder = std::make_shared<SalesExportBuilder>(range);
    auto writing = std::make_shared<Writing>();
    WriterThread writerThread;
    writerThread.post([writing, format, path, sheets = builder->sheets()] {
        writing->writer = ExportFileWriter::open(format, path, sheets);
    });
    double read = 0;
    const auto tell = [&] {
        if (progress) {
            progress(readShare * read +
                     writeShare * static_cast<double>(writing->salesWritten.load()) / total);
        }
    };

    // Each step's rows go to the writer's thread as soon as they are read: the file is written while the
    // period is still being read, and the rows are freed there.
    QCoro::Task<StepsOutcome> reading = readSalesInSteps(
        model, sales, std::move(positions), [builder](const Sale& sale) { builder->add(sale); },
        [&](double done) {
            auto [salesRows, linesRows] = builder->takeRows();
            writerThread.post([writing, salesRows = std::move(salesRows), linesRows = std::move(linesRows)] {
                writing->writer->append(SalesExportBuilder::salesSheet, salesRows);
                writing->writer->append(SalesExportBuilder::linesSheet, linesRows);
                writing->salesWritten += salesRows.rows.size();
            });
            read = done;
            tell();
        },
        [&writerThread] { return writerThread.waiting() < stepsAhead; });
    // The call is made apart from its co_await: GCC 12 may destroy the temporaries of a co_await
    // expression twice, and these own memory.
    const StepsOutcome outcome = co_await std::move(reading);
    if (outcome.failure) {
        co_return FileWriteFailure{QStringLiteral("No se pudieron leer las ventas: ") +
                                   failureSentence(outcome.failure)};
    }
    read = 1;
    writerThread.post([writing, rest = std::move(*builder).takeSheets()] {
        writing->outcome = writing->writer->finish(rest);
        writing->writer.reset();
        writing->done = true;
    });
    while (!writing->done) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        tell();
    }
    if (progress) {
        progress(1.0);
    }
    co_return writing->outcome;
}
