#include "minimarket/infrastructure/sqlite/sales_history.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"

#include <QMetaObject>
#include <QObject>
#include <SQLiteCpp/Database.h>
#include <coroutine>
#include <stdexcept>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr char journalModeSql[] = "PRAGMA journal_mode";
// A read is begun again when the file changed while it ran; a file that keeps changing that often is
// not going to settle.
constexpr int readsBeforeGivingUp = 3;
// About two screens of rows.
constexpr std::size_t newestShownWhileReading = 100;
// Where a sale's scattered lines are when the kept list lost them: nowhere, so that they are searched for.
const std::vector<std::int64_t> noRows;

// What a read set aside and freed (some hundred megabytes for a million sales) stays with the process
// unless it is handed back.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// A read-only connection of its own on the store's file. It is opened and its transaction begun on the
// GUI thread, so that it sees the file as it stands when the read is asked for; the read itself runs on
// a worker thread. In WAL mode neither this read nor the store's writes wait for the other.
class SalesReader {
public:
    SalesReader(const char* path, std::uint32_t readNumber)
        // It waits, as the store does, only while another connection recovers the log or copies it
        // into the file.
        : _connection(path, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX,
                      SqliteMinimarketDatabase::busyTimeoutMs)
        , _readNumber(readNumber) {
        _connection.exec("BEGIN");
        _connection.exec("PRAGMA schema_version");
    }

    // On the worker thread; the statements are made and finalised there.
    void run() noexcept {
        try {
            StatementCache statements(_connection.getHandle());
            result = readSalesHistory(statements, _readNumber);
        } catch (...) {
            error = std::current_exception();
        }
        releaseFreedMemory();
    }

    // On the GUI thread, before the worker starts: the newest sales as the read's transaction sees them,
    // or none. A failure here is left to the full read to report.
    SaleSummaryList readNewest() noexcept {
        try {
            StatementCache statements(_connection.getHandle());
            return readNewestSales(statements, newestShownWhileReading);
        } catch (...) {
            return {};
        }
    }

    // From any thread, while the connection is open.
    void interrupt() noexcept { sqlite3_interrupt(_connection.getHandle()); }

    std::optional<SalesHistoryRead> result;
    std::exception_ptr error;

private:
    SQLite::Database _connection;
    std::uint32_t _readNumber;
};

// A summary's sale as read from its row says the same as the summary, its cancellation aside.
bool isSameSale(const SaleSummary& summary, const SaleFields& stored) {
    return stored.occurredAt == summary.occurredAt && stored.paymentMethod == summary.paymentMethod &&
           stored.grossTotalPesos == summary.grossTotalPesos &&
           stored.cashTotalPesos == summary.cashTotal() &&
           stored.cashRoundingDeltaPesos == summary.cashRoundingDeltaPesos;
}

} // namespace

struct SalesHistory::PendingRead {
    enum class Outcome { underWay, read, readAgain, failed, abandoned };

    std::unique_ptr<SalesReader> reader;
    SaleSummaryList newest; // to show until the read lands
    std::thread worker;
    std::vector<SaleWrite> committed; // by units of work since the read began
    bool overtaken = false;           // the sales changed since in a way that the read cannot follow
    Outcome outcome = Outcome::underWay;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

// Holds no ownership: a temporary awaiter must be trivial to destroy (GCC 12 may destroy the temporaries
// of a co_await expression twice).
struct SalesHistory::ReadFinished {
    PendingRead* read;

    bool await_ready() const noexcept { return read->outcome != PendingRead::Outcome::underWay; }
    void await_suspend(std::coroutine_handle<> waiter) { read->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

SalesHistory::SalesHistory(sqlite3* connection, StatementCache& statements)
    : _connection(connection)
    , _statements(statements)
    , _receiver(std::make_unique<QObject>()) {}

SalesHistory::~SalesHistory() {
    if (!_reading) {
        return;
    }
    const std::shared_ptr<PendingRead> reading = std::move(_reading);
    reading->reader->interrupt();
    reading->worker.join();
    // Drops the news of the read if it was already posted.
    _receiver.reset();
    reading->reader.reset();
    reading->outcome = PendingRead::Outcome::abandoned;
    // They throw at once, touching nothing of this object.
    for (const std::coroutine_handle<> waiter : std::exchange(reading->waiters, {})) {
        waiter.resume();
    }
}

void SalesHistory::rowWritten(int operation, std::string_view table, std::int64_t row) {
    const bool ofSales = table == "sales";
    if (!ofSales && table != "sale_lines") {
        return;
    }
    if (_recording != nullptr) {
        _recording->rows.push_back({operation, ofSales, row});
    } else {
        _untrackedWrite = true;
    }
}

SalesHistory::Recording::Recording(SalesHistory& history, SaleWrite& write)
    : _history(history) {
    _history._recording = &write;
}

SalesHistory::Recording::~Recording() {
    _history._recording = nullptr;
}

bool SalesHistory::matchesFile() {
    return _kept && !_untrackedWrite && dataVersion(_statements) == _dataVersion;
}

std::optional<SaleSummaryList> SalesHistory::current() {
    if (!_kept) {
        return std::nullopt;
    }
    if (!matchesFile()) {
        _kept.reset();
        return std::nullopt;
    }
    return _kept->read.sales;
}

QCoro::Task<SaleSummaryList> SalesHistory::load() {
    for (int reads = 0;; ++reads) {
        if (auto kept = current()) {
            co_return *kept;
        }
        if (!_reading) {
            if (reads == readsBeforeGivingUp) {
                throw std::runtime_error("The sales kept changing while they were read");
            }
            beginRead();
            if (!_reading) {
                continue; // read in place
            }
        }
        const std::shared_ptr<PendingRead> reading = _reading;
        if (reading->outcome == PendingRead::Outcome::underWay) {
            co_await ReadFinished{reading.get()};
        }
        switch (reading->outcome) {
        case PendingRead::Outcome::abandoned:
            throw std::runtime_error("The store was closed while its sales were read");
        case PendingRead::Outcome::failed:
            std::rethrow_exception(reading->error);
        default:
            break;
        }
    }
}

void SalesHistory::beginRead() {
    _kept.reset();
    _untrackedWrite = false;
    _dataVersion = dataVersion(_statements);
    const char* path = sqlite3_db_filename(_connection, "main");
    auto mode = _statements.get(journalModeSql);
    const bool writeAheadLog = mode.step() && mode.columnText(0) == "wal";
    if (path == nullptr || *path == '\0' || !writeAheadLog) {
        // Without a file of its own, or with a rollback journal (whose readers hold off the writers), the
        // read runs here and now on the store's own connection.
        _kept = Kept{readSalesHistory(_statements, ++_reads), _reads};
        return;
    }
    auto reading = std::make_shared<PendingRead>();
    reading->reader = std::make_unique<SalesReader>(path, ++_reads);
    reading->newest = reading->reader->readNewest();
    _reading = reading;
    reading->worker = std::thread([reader = reading->reader.get(), receiver = _receiver.get(), this] {
        reader->run();
        QMetaObject::invokeMethod(
            receiver, [this] { finishRead(); }, Qt::QueuedConnection);
    });
}

void SalesHistory::finishRead() noexcept {
    const std::shared_ptr<PendingRead> reading = std::move(_reading);
    reading->worker.join();
    SalesReader& reader = *reading->reader;
    try {
        if (reader.error) {
            reading->error = reader.error;
            reading->outcome = PendingRead::Outcome::failed;
        } else {
            reading->outcome = PendingRead::Outcome::readAgain;
            if (!reading->overtaken && !_untrackedWrite && dataVersion(_statements) == _dataVersion) {
                Kept kept{std::move(*reader.result), _reads};
                bool placed = true;
                for (const SaleWrite& write : reading->committed) {
                    placed = placed && apply(kept, write);
                }
                if (placed) {
                    _kept = std::move(kept);
                    reading->outcome = PendingRead::Outcome::read;
                }
            }
        }
    } catch (...) {
        reading->error = std::current_exception();
        reading->outcome = PendingRead::Outcome::failed;
    }
    reading->reader.reset();
    for (const std::coroutine_handle<> waiter : std::exchange(reading->waiters, {})) {
        waiter.resume();
    }
}

void SalesHistory::applyCommitted(const SaleWrites& writes) noexcept {
    if (!_kept && !_reading) {
        return;
    }
    try {
        // A commit of this connection leaves data_version as it was; a change means that another
        // connection wrote since the list was read, which it does not hold.
        if (writes.complete && !_untrackedWrite && dataVersion(_statements) == _dataVersion) {
            if (_reading) {
                _reading->committed.insert(_reading->committed.end(), writes.writes.begin(),
                                           writes.writes.end());
                return;
            }
            bool placed = true;
            for (const SaleWrite& write : writes.writes) {
                placed = placed && apply(*_kept, write);
            }
            if (placed) {
                return;
            }
        }
    } catch (...) {
        // The commit stands whatever happens here; the next load is a full read.
    }
    _kept.reset();
    if (_reading) {
        _reading->overtaken = true;
    }
}

bool SalesHistory::apply(Kept& kept, const SaleWrite& write) const {
    SalesHistoryRead& read = kept.read;
    if (write.kind == SaleWrite::Kind::cancellationUpdated) {
        // The update writes the cancellation columns of one row; the rest stays as the list holds it.
        if (write.rows.size() != 1 || write.rows[0].operation != SQLITE_UPDATE || !write.rows[0].ofSales) {
            return false;
        }
        const auto position = positionOf(kept, write.rows[0].row);
        if (!position) {
            return false;
        }
        SaleSummary summary = read.sales[*position];
        summary.cancelled = write.sale.cancelledAt().has_value();
        read.sales = read.sales.withReplaced(*position, summary);
        return true;
    }

    // An insert: the sale's row, then one row per line.
    const std::size_t lineCount = write.sale.lines().size();
    if (write.rows.size() != lineCount + 1 || write.rows[0].operation != SQLITE_INSERT ||
        !write.rows[0].ofSales) {
        return false;
    }
    std::vector<std::int64_t> lineRows;
    for (std::size_t i = 1; i < write.rows.size(); ++i) {
        if (write.rows[i].operation != SQLITE_INSERT || write.rows[i].ofSales) {
            return false;
        }
        lineRows.push_back(write.rows[i].row);
    }
    // Only a sale whose stored text sorts after every other has a place known without the stored texts
    // of the rest (newest first puts it first); an older or equal one makes the next load a full read.
    if (!read.sales.empty() && write.occurredAtText <= read.newestOccurredAt) {
        return false;
    }
    SaleSummary summary = summaryOf(write.sale);
    // An insert writes no cancellation, whatever the entity held.
    summary.cancelled = false;
    summary.saleRow = write.rows[0].row;
    summary.firstLineRow = lineRows.front();
    summary.storeRead = kept.readNumber;
    for (std::size_t i = 1; i < lineRows.size(); ++i) {
        summary.linesScattered = summary.linesScattered || lineRows[i] != lineRows[0] + std::int64_t(i);
    }
    if (summary.linesScattered) {
        read.scatteredLines[summary.saleRow] = std::move(lineRows);
    }
    read.rowsFallWithPosition =
        read.rowsFallWithPosition && (read.sales.empty() || summary.saleRow > read.sales.front().saleRow);
    read.sales = read.sales.withNewest(summary);
    read.newestOccurredAt = write.occurredAtText;
    return true;
}

std::optional<std::size_t> SalesHistory::positionOf(const Kept& kept, std::int64_t saleRow) const {
    const SaleSummaryList& sales = kept.read.sales;
    if (kept.read.rowsFallWithPosition) {
        std::size_t low = 0;
        std::size_t high = sales.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (sales[middle].saleRow > saleRow) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low < sales.size() && sales[low].saleRow == saleRow ? std::optional(low) : std::nullopt;
    }
    for (std::size_t position = 0; position < sales.size(); ++position) {
        if (sales[position].saleRow == saleRow) {
            return position;
        }
    }
    return std::nullopt;
}

LineRows SalesHistory::lineRowsOf(const Kept& kept, const SaleSummary& summary) const {
    LineRows rows{summary.firstLineRow, summary.lineCount, nullptr};
    if (summary.linesScattered) {
        const auto found = kept.read.scatteredLines.find(summary.saleRow);
        rows.scattered = found != kept.read.scatteredLines.end() ? &found->second : &noRows;
    }
    return rows;
}

std::optional<LineRows> SalesHistory::keptLineRows(std::int64_t saleRow) const {
    if (!_kept) {
        return std::nullopt;
    }
    const auto position = positionOf(*_kept, saleRow);
    if (!position) {
        return std::nullopt;
    }
    return lineRowsOf(*_kept, _kept->read.sales[*position]);
}

std::optional<SaleSummaryList> SalesHistory::newestWhileReading() const {
    if (!_reading || _reading->newest.empty()) {
        return std::nullopt;
    }
    return _reading->newest;
}

std::vector<std::optional<Sale>> SalesHistory::sales(const std::vector<SaleSummary>& summaries) {
    std::vector<std::optional<Sale>> result(summaries.size());
    std::vector<bool> read(summaries.size(), false);
    if (_kept) {
        std::vector<std::size_t> places;
        std::vector<SaleAtRows> rows;
        for (std::size_t place = 0; place < summaries.size(); ++place) {
            if (summaries[place].storeRead == _kept->readNumber) {
                places.push_back(place);
                rows.push_back({summaries[place].saleRow, lineRowsOf(*_kept, summaries[place])});
            }
        }
        std::vector<std::optional<StoredSale>> stored = readSalesAtRows(_statements, rows);
        // As for one sale: the rows were the sales' only if the file has not changed since the list.
        if (matchesFile()) {
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (stored[i]) {
                    result[places[i]] = Sale(std::move(stored[i]->fields));
                    read[places[i]] = true;
                }
            }
        }
    }
    for (std::size_t place = 0; place < summaries.size(); ++place) {
        if (!read[place]) {
            result[place] = sale(summaries[place]);
        }
    }
    return result;
}

std::optional<Sale> SalesHistory::sale(const SaleSummary& summary) {
    std::optional<StoredSale> stored = readSaleAtRow(_statements, summary.saleRow);
    if (!stored) {
        return std::nullopt;
    }
    // A summary shown while the read ran is the kept one of its row, once the read has landed.
    const SaleSummary* known = &summary;
    if (_kept && summary.storeRead == 0 && isSameSale(summary, stored->fields)) {
        if (const auto position = positionOf(*_kept, summary.saleRow)) {
            known = &_kept->read.sales[*position];
        }
    }
    if (_kept && known->storeRead == _kept->readNumber &&
        addLinesAtRows(_statements, stored->fields, lineRowsOf(*_kept, *known))) {
        if (matchesFile()) {
            return Sale(std::move(stored->fields));
        }
        stored->fields.lines.clear();
    }
    // The summary is from an earlier read, or the file changed since: the row may now hold another sale,
    // and the lines may be elsewhere.
    if (!isSameSale(summary, stored->fields)) {
        return std::nullopt;
    }
    addLinesBySearch(_statements, stored->fields);
    return Sale(std::move(stored->fields));
}
