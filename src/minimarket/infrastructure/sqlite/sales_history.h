#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/sale_summary_list.h"
#include "minimarket/infrastructure/sqlite/sale_rows.h"
#include "minimarket/infrastructure/sqlite/sales_history_read.h"

#include <QCoro/QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class StatementCache;

// One write of a unit of work to the sales tables, as its repository was asked to make it, with the
// rows that SQLite reported it wrote.
struct SaleWrite {
    enum class Kind { inserted, cancellationUpdated };
    struct Row {
        int operation; // SQLITE_INSERT, SQLITE_UPDATE or SQLITE_DELETE
        bool ofSales;  // of sales, else of sale_lines
        std::int64_t row;
    };

    Kind kind;
    Sale sale;
    std::string occurredAtText; // the stored text, for inserts
    std::vector<Row> rows;
};

struct SaleWrites {
    std::vector<SaleWrite> writes;
    // False once a write failed part-way: the tables may then hold rows that no record describes.
    bool complete = true;
};

// The summaries of every stored sale, newest first, kept for the run: read in full once, on a worker
// thread with a read-only connection of its own, then brought up to date with what the store's units of
// work commit. The list is answered only while it matches the file: a commit by another connection
// (PRAGMA data_version moves), or a write to the sales tables on the store's connection that no unit of
// work accounted for (seen by SQLite's update hook), makes the next load a full read.
class SalesHistory {
public:
    SalesHistory(sqlite3* connection, StatementCache& statements);
    // Stops a read under way and waits for its thread; whoever waited for it is resumed and gets an error.
    ~SalesHistory();
    SalesHistory(const SalesHistory&) = delete;
    SalesHistory& operator=(const SalesHistory&) = delete;

    // Every stored sale, newest first: the kept list while it matches the file, otherwise the outcome of
    // a full read. Calls made while a read is under way wait for that same read. A read that fails
    // throws its error (an unreadable row, for one); the list that was kept before is then gone.
    QCoro::Task<SaleSummaryList> load();
    // The kept list, when it still matches the file.
    std::optional<SaleSummaryList> current();
    bool isReading() const { return _reading != nullptr; }
    // While a full read runs: the newest sales as its file stood when it began (readNewestSales), to
    // show until it lands. None when they cannot be told apart from the rest without the read.
    std::optional<SaleSummaryList> newestWhileReading() const;

    // The sale of a summary with its lines, read again from the file: at the rows the summary gives while
    // they hold, otherwise by a search for its lines. None when the sale is no longer where it was. A
    // summary of newestWhileReading is read as the kept summary of its row, once the read has landed.
    std::optional<Sale> sale(const SaleSummary& summary);
    // The sales of the summaries, in that order, each as sale() reads it; the sales of the kept list
    // are read together, by a few range scans of the rows they keep, and only those that cannot be are
    // read one by one.
    std::vector<std::optional<Sale>> sales(const std::vector<SaleSummary>& summaries);

    // ---- For the store's sales repository.

    // While it lives, the rows that SQLite reports written to the sales tables are the write's.
    class Recording {
    public:
        Recording(SalesHistory& history, SaleWrite& write);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        SalesHistory& _history;
    };

    // Brings the list up to date with the sales that a unit of work committed, or drops it when they
    // cannot be placed exactly; the same for a read under way, once it lands.
    void applyCommitted(const SaleWrites& writes) noexcept;
    // Where the kept list says the lines of the sale stored at that row are. Whether it was right is
    // known by asking matchesFile after reading them.
    std::optional<LineRows> keptLineRows(std::int64_t saleRow) const;
    // Whether the kept list matches the file (inside a transaction: the file as the transaction sees it).
    bool matchesFile();
    // A row that SQLite reports written on the store's connection (its update hook); rows of other
    // tables than the sales' are ignored.
    void rowWritten(int operation, std::string_view table, std::int64_t row);

private:
    struct Kept {
        SalesHistoryRead read;
        std::uint32_t readNumber = 0;
    };
    struct PendingRead;
    struct ReadFinished;

    void beginRead();
    void finishRead() noexcept;
    bool apply(Kept& kept, const SaleWrite& write) const;
    std::optional<std::size_t> positionOf(const Kept& kept, std::int64_t saleRow) const;
    LineRows lineRowsOf(const Kept& kept, const SaleSummary& summary) const;

    sqlite3* _connection;
    StatementCache& _statements;
    std::unique_ptr<QObject> _receiver; // takes the news of a finished read on the GUI thread
    std::optional<Kept> _kept;
    std::shared_ptr<PendingRead> _reading;
    std::int64_t _dataVersion = 0; // of the file as the kept list or the read under way saw it
    bool _untrackedWrite = false;
    SaleWrite* _recording = nullptr;
    std::uint32_t _reads = 0;
};
