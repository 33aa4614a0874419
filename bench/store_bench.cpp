// The minimarket store against the bare SQLite C API doing the same reads and writes, timed side by side
// in every iteration so that their ratio holds on a noisy machine. Stores are demo shops of 20 000
// products (demoShopFile).
//
// HistoryRead/<sales>: the first read of the sales history (summaries of every sale, newest first, with
// where their lines are), on the store's worker thread, awaited on this one; each iteration opens the
// store afresh (untimed). The floor is the two scans it cannot avoid, through the C API: every column of
// every sale, and the sale of every line. Counters: bare_ms, ratio; x_100k, the time over that of the
// 100 000-sale store.
// ListRecent/100000: the full read of the sales as entities with their lines, as every load of the sales
// list cost before the history was kept, for comparison.
// WriteSale/<mode>: one sale (three lines, three stock updates, three stock movements) committed to a
// file on disk. Mode 0 waits for the disk as the program does: every commit durable when it returns
// (write-ahead log, synchronous FULL). In the same iterations the same rows are written through the C API
// with the same settings (bare_us, ratio) and with the default rollback journal and synchronous FULL, the
// settings before (rollback_us: a commit that returned could still be lost to a power cut); longest_us
// is the slowest store commit (a checkpoint of the log falls on some). Mode 1 does not wait for the disk
// (the CPU cost alone).

#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"
#include "support/bare_reads.h"
#include "support/bench_main.h"
#include "support/demo_data.h"
#include "support/demo_store.h"
#include "support/timing.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int demoProducts = 20000;
// A sale's write does not depend on the size of the catalogue.
constexpr int writeProducts = 80;

// The caller owns the connection and closes it with sqlite3_close once its statements are
// finalized. SQLITE_OPEN_NOMUTEX drops SQLite's own lock around the connection, so two threads
// must not use it at the same time. Without SQLITE_OPEN_CREATE, a missing file is an error instead
// of a new empty database.
sqlite3* openBare(const QString& path) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &connection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
    // SQLite keeps this setting per connection and normally starts with it off, so it has to be
    // repeated here for the bare writes to pay for foreign key checks.
    sqlite3_exec(connection, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return connection;
}

// Call it straight after the SQLite call it judges: sqlite3_errmsg describes the connection's
// latest error, and another call in between could replace the message. Statements that return no
// rows pass SQLITE_DONE as the expected code, since a finished step does not report SQLITE_OK.
void check(sqlite3* connection, int resultCode, int expected = SQLITE_OK) {
    if (resultCode != expected) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
}

// Compiles one statement, with -1 meaning that the SQL runs to its terminating zero. The tables it
// names must already exist. The caller owns the result and must finalize it before closing the
// connection.
sqlite3_stmt* prepare(sqlite3* connection, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(connection, sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr));
    return statement;
}

// ---- Reading every sale

std::string text(sqlite3_stmt* row, int column) {
    // Copies the column, because SQLite's pointer holds only until the statement is stepped, reset
    // or finalized. The braces evaluate left to right, so the text is fetched before its length is
    // asked for, and the length is that of the UTF-8 form. A NULL column gives a null pointer, so
    // nullable columns go through optionalText instead.
    return {reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
            static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

std::optional<std::string> optionalText(sqlite3_stmt* row, int column) {
    // The type is asked before the value is read, since a conversion by sqlite3_column_text may
    // change what sqlite3_column_type reports.
    if (sqlite3_column_type(row, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return text(row, column);
}

// sqlite3_column_int64 returns 0 for NULL, so the type check is what keeps an absent amount apart
// from an amount of zero.
std::optional<std::int64_t> optionalInteger(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int64(row, column);
}

// Filled by position from the first query of readBare, so the fields must stay in the order of its
// columns. The optional ones are the columns that may be NULL, such as the cash amounts of a sale
// paid by card.
struct BareSale {
    std::string id;
    std::string occurredAt;
    std::string paymentMethod;
    std::int64_t grossTotal;
    std::optional<std::int64_t> cashTotal;
    std::int64_t cashRoundingDelta;
    std::optional<std::int64_t> cashReceived;
    std::optional<std::string> cancelledAt;
    std::optional<std::string> cancellationStockMode;
};

// Also filled by position, from the second query of readBare. A line that sells no catalogue
// product has no product id, type, unit, quantity or unit price, hence the optionals; its label
// and subtotal are still there.
struct BareLine {
    std::string id;
    std::string saleId;
    std::int64_t lineOrder;
    std::string kind;
    std::optional<std::string> productId;
    std::string label;
    std::optional<std::string> code;
    std::optional<std::string> productType;
    std::optional<std::string> stockUnit;
    std::optional<std::int64_t> quantity;
    std::optional<std::int64_t> unitPrice;
    std::int64_t subtotal;
};

// The lines stay in one flat list and are not grouped under their sales; saleId is the link
// between the two.
struct BareSales {
    std::vector<BareSale> sales;
    std::vector<BareLine> lines;
};

// Reads both tables whole into owned strings and integers, so that the floor includes the cost of
// materialising the rows and not just of stepping over them. Sales come newest first; the lines
// come in whatever order SQLite scans them, because that query asks for none.
BareSales readBare(sqlite3* connection) {
    BareSales result;
    sqlite3_stmt* sales =
        prepare(connection, "SELECT id, occurred_at, payment_method, gross_total_pesos, "
                            "cash_total_pesos, cash_rounding_delta_pesos, cash_received_pesos, "
                            "cancelled_at, cancellation_stock_mode FROM sales "
                            "ORDER BY occurred_at DESC");
    while (sqlite3_step(sales) == SQLITE_ROW) {
        // The column numbers count from 0 in the order of the SELECT. Adding or moving a column
        // means changing the query, these numbers and the struct together.
        result.sales.push_back(BareSale{text(sales, 0), text(sales, 1), text(sales, 2),
                                        sqlite3_column_int64(sales, 3), optionalInteger(sales, 4),
                                        sqlite3_column_int64(sales, 5), optionalInteger(sales, 6),
                                        optionalText(sales, 7), optionalText(sales, 8)});
    }
    sqlite3_finalize(sales);
    sqlite3_stmt* lines =
        prepare(connection, "SELECT id, sale_id, line_order, kind, product_id, label, "
                            "product_code_snapshot, product_type_snapshot, stock_unit_snapshot, "
                            "quantity_normalized, unit_price_pesos, subtotal_pesos "
                            "FROM sale_lines");
    while (sqlite3_step(lines) == SQLITE_ROW) {
        result.lines.push_back(BareLine{text(lines, 0), text(lines, 1), sqlite3_column_int64(lines, 2),
                                        text(lines, 3), optionalText(lines, 4), text(lines, 5),
                                        optionalText(lines, 6), optionalText(lines, 7),
                                        optionalText(lines, 8), optionalInteger(lines, 9),
                                        optionalInteger(lines, 10), sqlite3_column_int64(lines, 11)});
    }
    sqlite3_finalize(lines);
    return result;
}

// The scans that the history read cannot avoid, and the read of the entities before.
const std::vector<std::string> historyScans{
    "SELECT id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos, cash_rounding_delta_pesos, "
    "cash_received_pesos, cancelled_at, cancellation_stock_mode, rowid FROM sales",
    "SELECT rowid, sale_id FROM sale_lines"};

// Outlives a single benchmark so that the larger store can be compared with the smaller one. An
// entry is written only after a run that listed the right number of sales.
std::map<int, double> historyReadSeconds; // per iteration, by number of sales

// The bare connection is opened once and serves all the iterations, while the store is opened anew
// in each. The reported time is the store's part alone, handed over through SetIterationTime.
void HistoryRead(benchmark::State& state) {
    const int saleCount = static_cast<int>(state.range(0));
    const QString path = demoStoreCopy(demoProducts, saleCount);
    sqlite3* bareConnection = openBare(path);
    // Held in an optional so that it can be destroyed by hand before the connection it works on is
    // closed.
    std::optional<BareReads> bare(std::in_place, bareConnection, historyScans);

    double storeSeconds = 0;
    double bareSeconds = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared inside the loop, so each iteration starts with a store that has loaded nothing
        // yet. It is destroyed at the end of the iteration, after the last clock reading, which
        // keeps closing it out of both measured spans.
        auto store = SqliteMinimarketDatabase::open(path);
        state.ResumeTiming();
        const auto start = SteadyClock::now();
        // waitFor runs an event loop on this thread until the task is done, so the span covers the
        // hand-over between threads as well as the read.
        listed = QCoro::waitFor(store->salesHistory().load()).size();
        // One reading ends the store's span and starts the bare one, so the two follow each other
        // directly and meet similar conditions on the machine.
        const auto middle = SteadyClock::now();
        benchmark::DoNotOptimize(bare->run());
        const auto end = SteadyClock::now();
        state.SetIterationTime(secondsBetween(start, middle));
        storeSeconds += secondsBetween(start, middle);
        bareSeconds += secondsBetween(middle, end);
    }
    // The order matters: sqlite3_close refuses with SQLITE_BUSY while a statement prepared on the
    // connection is not finalized.
    bare.reset();
    sqlite3_close(bareConnection);

    // A short or long history would make the time meaningless, so the run is reported as an error,
    // without counters and without an entry in historyReadSeconds. Both connections to the file
    // are closed by now, so returning here leaves nothing open.
    if (listed != static_cast<std::size_t>(saleCount)) {
        state.SkipWithError("the history did not list every sale");
        return;
    }
    const double perIteration = storeSeconds / static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareSeconds / static_cast<double>(state.iterations()) * 1000;
    // Both totals cover the same iterations, so dividing them gives the same figure as dividing
    // the two averages.
    state.counters["ratio"] = storeSeconds / bareSeconds;
    historyReadSeconds[saleCount] = perIteration;
    // Needs the 100 000-sale run to have finished earlier in the same process; if it was filtered
    // out or failed, the counter is left out. With 0.05 s for 100 000 sales and 0.6 s for 1 000
    // 000, x_100k is 12, where growth in step with the number of sales would give 10.
    if (saleCount > 100000 && historyReadSeconds.count(100000) != 0) {
        state.counters["x_100k"] = perIteration / historyReadSeconds[100000];
    }
}

// Unlike HistoryRead, the store is opened once, before the loop, and its opening is not measured.
void ListRecent(benchmark::State& state) {
    const QString path = demoStoreCopy(demoProducts, static_cast<int>(state.range(0)));
    auto store = SqliteMinimarketDatabase::open(path);
    sqlite3* bare = openBare(path);
    double storeSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        {
            // The inner block destroys the entities before the next clock reading, so freeing them
            // counts as part of the read. The bare side has a block of its own for the same
            // reason.
            const std::vector<Sale> sales = store->sales()->listRecent();
            benchmark::DoNotOptimize(sales.data());
        }
        const auto middle = SteadyClock::now();
        {
            const BareSales sales = readBare(bare);
            // Makes the results count as used, so that the compiler cannot drop the work of
            // building them.
            benchmark::DoNotOptimize(sales.sales.data());
            benchmark::DoNotOptimize(sales.lines.data());
        }
        const auto end = SteadyClock::now();
        state.SetIterationTime(secondsBetween(start, middle));
        storeSeconds += secondsBetween(start, middle);
        bareSeconds += secondsBetween(middle, end);
    }
    // readBare finalizes its own statements, so nothing is left to release before closing.
    sqlite3_close(bare);
    state.counters["bare_ms"] = bareSeconds / static_cast<double>(state.iterations()) * 1000;
    state.counters["ratio"] = storeSeconds / bareSeconds;
}

// ---- Writing one sale

// One sale's rows as the store writes them, in both forms.
struct SaleToWrite {
    Sale sale;
    // One per line of the sale and in the same order, which lets BareSaleWriter pair them by
    // index.
    std::vector<StockMovement> movements;
};

struct Catalogue {
    std::vector<Product> products; // three stock-tracked products
};

// Takes the first three active products with stock tracking, in the order the store lists them, or
// fewer if there are not that many. Archived and untracked products would not do: the stock update
// of the bare writer matches neither, and then fails for having changed no row.
Catalogue trackedProducts(SqliteMinimarketDatabase& store) {
    Catalogue catalogue;
    for (const Product& product : store.products()->listActive()) {
        if (product.stockTracking() && catalogue.products.size() < 3) {
            catalogue.products.push_back(product);
        }
    }
    return catalogue;
}

// Builds a cash sale with one line per product and new ids on each call, so that repeated inserts
// into one file do not collide. It writes nothing itself. The products must come from the file the
// sale is meant for, because stock is updated there by product id.
SaleToWrite nextSale(const Catalogue& catalogue, IdGenerator& ids) {
    std::vector<SaleLine> lines;
    std::int64_t gross = 0;
    for (const Product& product : catalogue.products) {
        // Quantities are in the product's stock unit: 500 grams of a weighed product, 2 pieces of
        // another.
        const std::int64_t quantity = product.type() == ProductType::weighed ? 500 : 2;
        lines.push_back(pricedProductLine(ids.newUuid(), product, quantity));
        gross += lines.back().subtotalPesos();
    }
    // A single instant dates the sale and its movements alike.
    const Instant now = Clock().nowUtc();
    Sale sale(SaleFields{
        .id = SaleId(ids.newUuid()),
        .occurredAt = now,
        .paymentMethod = PaymentMethod::cash,
        .grossTotalPesos = gross,
        .cashTotalPesos = cashRoundedTotal(gross),
        .cashRoundingDeltaPesos = cashRoundedTotal(gross) - gross,
        .cashReceivedPesos = std::nullopt,
        .cancelledAt = std::nullopt,
        .cancellationStockMode = std::nullopt,
        .lines = std::move(lines),
        .cashSessionId = std::nullopt,
    });
    std::vector<StockMovement> movements;
    // Goes through the sale's own lines because the local vector was moved into the sale above.
    // Product id and quantity can be dereferenced since these are all product lines. The delta is
    // negative, as stock leaves: 2 pieces sold give -2. The stock afterwards is a fixed 1, the
    // value that both writers set, and is not worked out from the stock on hand.
    for (const SaleLine& line : sale.lines()) {
        movements.emplace_back(StockMovementFields{
            .id = ids.newUuid(),
            .productId = *line.productId(),
            .productNameSnapshot = line.label(),
            .reason = StockMovementReason::sale,
            .deltaNormalized = -*line.quantityNormalized(),
            .stockAfterNormalized = 1,
            .relatedSaleId = sale.id(),
            .note = std::nullopt,
            .occurredAt = now,
        });
    }
    // The sale is moved only here, after the movements have read its lines and its id.
    return {std::move(sale), std::move(movements)};
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the string must stay alive and
// unchanged until the statement has run; never pass a temporary. This keeps copies out of the
// measured floor. An empty string is bound as empty text, not as NULL.
void bindText(sqlite3_stmt* statement, int index, const std::string& value) {
    sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
}

// An absent value becomes SQL NULL. A present one is bound in place, so the optional itself must
// outlive the step.
void bindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& value) {
    if (value) {
        bindText(statement, index, *value);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

// The same writes through prepared statements of the C API; the texts are made before timing starts.
class BareSaleWriter {
public:
    // Compiles the statements up front, BEGIN and COMMIT included, so that no parsing falls into
    // the timed writes. The connection is borrowed and must outlive the writer. The sale number is
    // one more than the highest stored: 1 in an empty table, where max gives NULL and coalesce
    // turns it into 0, and 8 after a sale numbered 7.
    explicit BareSaleWriter(sqlite3* connection)
        : _connection(connection)
        , _begin(prepare(connection, "BEGIN"))
        , _commit(prepare(connection, "COMMIT"))
        , _sale(prepare(connection, "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, "
                                    "cash_total_pesos, cash_rounding_delta_pesos, cash_received_pesos, "
                                    "sale_number) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                    "(SELECT coalesce(max(sale_number), 0) + 1 FROM sales))"))
        , _line(prepare(connection,
                        "INSERT INTO sale_lines (id, sale_id, line_order, kind, product_id, label, "
                        "product_code_snapshot, product_type_snapshot, stock_unit_snapshot, "
                        "quantity_normalized, unit_price_pesos, subtotal_pesos) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        , _stock(prepare(connection, "UPDATE products SET stock_on_hand = ?, updated_at = ? "
                                     "WHERE id = ? AND archived_at IS NULL AND stock_tracking = 1"))
        , _movement(prepare(connection,
                            "INSERT INTO stock_movements (id, product_id, product_name_snapshot, "
                            "reason, delta_normalized, stock_after_normalized, related_sale_id, note, "
                            "occurred_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")) {}

    // Must run before the connection is closed, which is left to the owner of the connection.
    ~BareSaleWriter() {
        for (sqlite3_stmt* statement : {_begin, _commit, _sale, _line, _stock, _movement}) {
            sqlite3_finalize(statement);
        }
    }

    // Owns the strings that write binds by pointer, so it has to live until write returns.
    struct Texts {
        std::string saleId, occurredAt, now;
        std::int64_t gross, cashTotal, delta;
        struct Line {
            std::string id, productId, label;
            std::optional<std::string> code;
            std::string type, unit;
            std::int64_t quantity, price, subtotal;
        };
        std::vector<Line> lines;
        // Entry i belongs to the movement of lines[i]; write indexes both with the same number, so
        // the two lists must be equally long.
        std::vector<std::string> movementIds;
    };

    // Does the conversion to UTF-8 and to stored names ahead of time. It expects what nextSale
    // builds, a sale with a cash total whose lines all have a product, and dereferences those
    // optionals without checking. The result holds copies and does not refer back to the sale, so
    // a temporary may be passed in.
    static Texts texts(const SaleToWrite& write) {
        const Sale& sale = write.sale;
        // Filled by position: the first timestamp is the sale's occurredAt, the second is the
        // update time of the products, here the same instant.
        Texts texts{utf8(sale.id().value()),
                    timestampText(sale.occurredAt()),
                    timestampText(sale.occurredAt()),
                    sale.grossTotalPesos(),
                    *sale.cashTotalPesos(),
                    sale.cashRoundingDeltaPesos(),
                    {},
                    {}};
        for (const SaleLine& line : sale.lines()) {
            texts.lines.push_back({utf8(line.id()), utf8(line.productId()->value()), utf8(line.label()),
                                   line.productCodeSnapshot()
                                       ? std::optional(utf8(line.productCodeSnapshot()->value()))
                                       : std::nullopt,
                                   std::string(storedName(*line.productTypeSnapshot())),
                                   std::string(storedName(*line.stockUnitSnapshot())),
                                   *line.quantityNormalized(), *line.unitPricePesos(), line.subtotalPesos()});
        }
        for (const StockMovement& movement : write.movements) {
            texts.movementIds.push_back(utf8(movement.id()));
        }
        return texts;
    }

    // Writes the whole sale as one transaction, in the order that WriteSale uses for the store:
    // sale, lines, stock, movements. The sale comes first because the lines and movements carry
    // its id. Every parameter is bound again before its statement runs, which matters because a
    // reset keeps old bindings, and those may point into texts of an earlier iteration.
    void write(const Texts& texts) {
        run(_begin);
        bindText(_sale, 1, texts.saleId);
        bindText(_sale, 2, texts.occurredAt);
        sqlite3_bind_text(_sale, 3, "cash", -1, SQLITE_STATIC);
        sqlite3_bind_int64(_sale, 4, texts.gross);
        sqlite3_bind_int64(_sale, 5, texts.cashTotal);
        sqlite3_bind_int64(_sale, 6, texts.delta);
        // No cash received, as in the sale that nextSale builds for the store.
        sqlite3_bind_null(_sale, 7);
        run(_sale);
        for (std::size_t i = 0; i < texts.lines.size(); ++i) {
            const auto& line = texts.lines[i];
            bindText(_line, 1, line.id);
            bindText(_line, 2, texts.saleId);
            // Line order counts from 0, so three lines get 0, 1 and 2.
            sqlite3_bind_int64(_line, 3, static_cast<std::int64_t>(i));
            sqlite3_bind_text(_line, 4, "product", -1, SQLITE_STATIC);
            bindText(_line, 5, line.productId);
            bindText(_line, 6, line.label);
            bindText(_line, 7, line.code);
            bindText(_line, 8, line.type);
            bindText(_line, 9, line.unit);
            sqlite3_bind_int64(_line, 10, line.quantity);
            sqlite3_bind_int64(_line, 11, line.price);
            sqlite3_bind_int64(_line, 12, line.subtotal);
            run(_line);
        }
        for (const auto& line : texts.lines) {
            // The same fixed stock that the store side passes to updateStock, so both do equal
            // work.
            sqlite3_bind_int64(_stock, 1, 1);
            bindText(_stock, 2, texts.now);
            bindText(_stock, 3, line.productId);
            run(_stock);
            // An UPDATE that matches no row still ends in SQLITE_DONE, so only the count reveals a
            // wrong product id. SQLite counts matched rows even if the value stays the same, so
            // this also holds from the second sale on, when the stock is already 1.
            if (sqlite3_changes(_connection) != 1) {
                throw std::runtime_error("stock update changed no row");
            }
        }
        for (std::size_t i = 0; i < texts.lines.size(); ++i) {
            const auto& line = texts.lines[i];
            bindText(_movement, 1, texts.movementIds[i]);
            bindText(_movement, 2, line.productId);
            bindText(_movement, 3, line.label);
            sqlite3_bind_text(_movement, 4, "sale", -1, SQLITE_STATIC);
            sqlite3_bind_int64(_movement, 5, -line.quantity);
            sqlite3_bind_int64(_movement, 6, 1);
            bindText(_movement, 7, texts.saleId);
            sqlite3_bind_null(_movement, 8);
            bindText(_movement, 9, texts.occurredAt);
            run(_movement);
        }
        // With synchronous FULL, this is where the wait for the disk falls.
        run(_commit);
    }

private:
    // Runs a statement that returns no rows, then resets it so that it can be bound and run again.
    // The reset does not clear the bindings.
    void run(sqlite3_stmt* statement) {
        check(_connection, sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }

    sqlite3* _connection;
    sqlite3_stmt* _begin;
    sqlite3_stmt* _commit;
    sqlite3_stmt* _sale;
    sqlite3_stmt* _line;
    sqlite3_stmt* _stock;
    sqlite3_stmt* _movement;
};

// A file of the demo catalogue with no sales, and a connection of its own to it with the journal and
// sync settings given.
sqlite3* bareStore(const QString& path, const char* settings) {
    {
        // The inner scope closes the store before the bare connection opens. Leaving write-ahead
        // logging for another journal mode needs the database to itself, so a store still open
        // could make that setting fail.
        auto store = SqliteMinimarketDatabase::open(path);
        fillDemoData(*store, writeProducts, 0);
    }
    sqlite3* connection = openBare(path);
    check(connection, sqlite3_exec(connection, settings, nullptr, nullptr, nullptr));
    return connection;
}

// Sets up three files filled alike with no sales and writes one sale to each per iteration, so
// their tables grow at the same pace and the times stay comparable.
void WriteSale(benchmark::State& state) {
    const bool waitForDisk = state.range(0) == 0;
    QTemporaryDir dir;
    auto store = SqliteMinimarketDatabase::open(dir.filePath(QStringLiteral("store.db")));
    fillDemoData(*store, writeProducts, 0);
    const QString barePath = dir.filePath(QStringLiteral("bare.db"));
    const QString rollbackPath = dir.filePath(QStringLiteral("rollback.db"));
    // Only synchronous is set here: write-ahead logging is recorded in the database file, so this
    // connection takes it over from the store that created the file.
    sqlite3* bare =
        bareStore(barePath, waitForDisk ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
    sqlite3* rollback =
        bareStore(rollbackPath, waitForDisk ? "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL"
                                            : "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF");
    if (!waitForDisk) {
        // The synchronous level belongs to a connection and not to the file, so the store's own
        // has to be switched separately from the bare ones.
        store->connection().exec("PRAGMA synchronous = OFF");
    }
    const Catalogue storeProducts = trackedProducts(*store);
    // The temporary store lasts until the end of this statement; the catalogue keeps copies of the
    // products.
    const Catalogue bareProducts = trackedProducts(*SqliteMinimarketDatabase::open(barePath));
    const Catalogue rollbackProducts = trackedProducts(*SqliteMinimarketDatabase::open(rollbackPath));
    std::optional<BareSaleWriter> bareWriter(std::in_place, bare);
    std::optional<BareSaleWriter> rollbackWriter(std::in_place, rollback);
    IdGenerator ids;

    double storeSeconds = 0;
    double bareSeconds = 0;
    double rollbackSeconds = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The store receives entities while the bare writers receive finished texts, so whatever
        // conversion the store does counts in its time and in the ratio.
        const SaleToWrite forStore = nextSale(storeProducts, ids);
        const BareSaleWriter::Texts forBare = BareSaleWriter::texts(nextSale(bareProducts, ids));
        const BareSaleWriter::Texts forRollback = BareSaleWriter::texts(nextSale(rollbackProducts, ids));
        state.ResumeTiming();

        const auto start = SteadyClock::now();
        // The lambda's writes form one unit, matched by the BEGIN and COMMIT of the bare writer.
        store->unitOfWork()->run([&](MinimarketTransaction& tx) {
            tx.sales.insertSale(forStore.sale);
            for (const SaleLine& line : forStore.sale.lines()) {
                tx.products.updateStock(*line.productId(), 1);
            }
            for (const StockMovement& movement : forStore.movements) {
                tx.stockMovements.insert(movement);
            }
        });
        const auto stored = SteadyClock::now();
        bareWriter->write(forBare);
        const auto bareWritten = SteadyClock::now();
        rollbackWriter->write(forRollback);
        const auto rollbackWritten = SteadyClock::now();
        state.SetIterationTime(secondsBetween(start, stored));
        storeSeconds += secondsBetween(start, stored);
        bareSeconds += secondsBetween(stored, bareWritten);
        rollbackSeconds += secondsBetween(bareWritten, rollbackWritten);
        // Kept because an average hides a rare slow commit: one of 20 000 us among 999 of 200 us
        // moves the mean only to about 220 us.
        longest = std::max(longest, secondsBetween(start, stored));
    }
    // The writers finalize their statements here, which must happen before their connections are
    // closed.
    bareWriter.reset();
    rollbackWriter.reset();
    sqlite3_close(bare);
    sqlite3_close(rollback);

    const double iterations = static_cast<double>(state.iterations());
    // Seconds to microseconds per sale: 0.5 s over 1000 iterations gives 500. The longest commit
    // below is a single one and is not divided.
    state.counters["bare_us"] = bareSeconds / iterations * 1e6;
    state.counters["ratio"] = storeSeconds / bareSeconds;
    state.counters["rollback_us"] = rollbackSeconds / iterations * 1e6;
    state.counters["longest_us"] = longest * 1e6;
}

} // namespace

// Must stay registered before the 1 000 000-sale run, which compares itself with the time this one
// stores.
BENCHMARK(HistoryRead)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HistoryRead)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListRecent)->Arg(100000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
// With no fixed iteration count, the library may call the function several times while it looks
// for a suitable one, and each call builds its three files again.
BENCHMARK(WriteSale)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
