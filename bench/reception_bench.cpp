// Receiving a delivery, against the bare SQLite C API writing the same rows, timed side by side in every
// iteration so that their ratio holds on a noisy machine.
//
// Receive/200: one reception of 200 lines saved through the use case (every product read, its stock and
// cost written, one movement per line, the reception and its lines), committed durably to a file on disk
// as the program commits (write-ahead log, synchronous FULL). The floor (bare_ms) is the same statements
// through the C API in one transaction on a file with the same settings: 200 product reads, 400 product
// updates, 1 + 200 + 200 inserts. Counters: bare_ms, ratio.

#include "minimarket/application/use_cases/receive_goods.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/bench_main.h"
#include "support/timing.h"

#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Large enough that a 200-line reception never names a product twice. The 20 iterations take 4000
// products in turn, so each one is received exactly twice.
constexpr int catalogueSize = 2000;

// Both databases are filled by this function, so index i is the same kind of product in each,
// though the ids differ. The explicit transaction makes the inserts share one commit instead of
// paying for one each.
std::vector<Product> seedCatalogue(SqliteMinimarketDatabase& store) {
    std::vector<Product> products;
    auto repository = store.products();
    store.connection().exec("BEGIN");
    for (int i = 0; i < catalogueSize; ++i) {
        const Instant now = Clock().nowUtc();
        // Products 0, 5, 10 and so on are weighed, which makes 40 of any 200 consecutive ones.
        const bool weighed = i % 5 == 0;
        products.push_back(repository->insert(Product(ProductFields{
            .id = ProductId(IdGenerator().newUuid()),
            .name = QStringLiteral("Producto %1").arg(i),
            .code = ProductCode(QString::number(7800000 + i)),
            .type = weighed ? ProductType::weighed : ProductType::standard,
            .stockUnit = weighed ? StockUnit::gram : StockUnit::unit,
            .salePrice = Money{990},
            .stockTracking = true,
            .stockOnHand = 10,
            .stockThreshold = std::nullopt,
            .archived = false,
            .createdAt = now,
            .updatedAt = now,
            .costPesos = 500,
        })));
    }
    store.connection().exec("COMMIT");
    return products;
}

// Turns an unexpected result code into an exception carrying the connection's last error text.
// Steps pass SQLITE_ROW or SQLITE_DONE as expected, because a successful sqlite3_step does not
// return SQLITE_OK.
void check(sqlite3* connection, int resultCode, int expected = SQLITE_OK) {
    if (resultCode != expected) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
}

// The rows of a reception through the C API, statements prepared once.
class BareReceptionWriter {
public:
    // The tables must already exist, since preparing a statement compiles it against the schema.
    // The connection is borrowed and has to outlive the writer.
    explicit BareReceptionWriter(sqlite3* connection)
        : _connection(connection) {
        _read =
            prepare("SELECT stock_on_hand, cost_pesos FROM products WHERE id = ? AND archived_at IS NULL");
        _updateStock = prepare("UPDATE products SET stock_on_hand = ?, updated_at = ? WHERE id = ?");
        _updateCost = prepare("UPDATE products SET cost_pesos = ?, updated_at = ? WHERE id = ?");
        _reception = prepare("INSERT INTO receptions (id, received_at, supplier) VALUES (?, ?, 'Bare')");
        // The literals agree with each other and with write(): 5 units at 600 pesos make 3000, and
        // write() adds the same 5 to the stock.
        _line = prepare("INSERT INTO reception_lines (id, reception_id, line_order, product_id,"
                        " product_name_snapshot, product_type_snapshot, quantity_normalized, unit_cost_pesos,"
                        " line_cost_pesos) VALUES (?, ?, ?, ?, 'Producto', 'standard', 5, 600, 3000)");
        _movement = prepare("INSERT INTO stock_movements (id, product_id, product_name_snapshot, reason,"
                            " delta_normalized, stock_after_normalized, occurred_at, related_reception_id)"
                            " VALUES (?, ?, 'Producto', 'replenishment', 5, ?, ?, ?)");
    }
    ~BareReceptionWriter() {
        for (sqlite3_stmt* statement : {_read, _updateStock, _updateCost, _reception, _line, _movement}) {
            sqlite3_finalize(statement);
        }
    }

    // Saves one reception with a line and a movement per product, all in one transaction, so there
    // is a single durable commit. The stock is read and updated first, and stockAfter keeps each
    // result at its product's index for the movements written last.
    void write(const std::vector<std::string>& productIds) {
        const std::string receptionId = IdGenerator().newUuid().toStdString();
        const std::string now = "2026-12-15T10:00:00.000Z";
        check(_connection, sqlite3_exec(_connection, "BEGIN", nullptr, nullptr, nullptr));
        std::vector<std::int64_t> stockAfter;
        for (const std::string& id : productIds) {
            bind(_read, 1, id);
            // A missing or archived product yields no row, so the step returns SQLITE_DONE and
            // check throws.
            check(_connection, sqlite3_step(_read), SQLITE_ROW);
            // A product seeded with 10 goes to 15 at its first reception and to 20 at its second.
            const std::int64_t stock = sqlite3_column_int64(_read, 0) + 5;
            // The step stopped on a row, so the statement is still active. It must be reset before
            // the next id can be bound, and only after the column has been read.
            sqlite3_reset(_read);
            stockAfter.push_back(stock);
            update(_updateCost, 600, now, id);
            update(_updateStock, stock, now, id);
        }
        // The reception goes in before the lines and movements that carry its id, as foreign keys
        // are enforced on this connection.
        bind(_reception, 1, receptionId);
        bind(_reception, 2, now);
        step(_reception);
        for (std::size_t i = 0; i < productIds.size(); ++i) {
            bind(_line, 1, IdGenerator().newUuid().toStdString());
            bind(_line, 2, receptionId);
            sqlite3_bind_int64(_line, 3, std::int64_t(i));
            bind(_line, 4, productIds[i]);
            step(_line);
        }
        for (std::size_t i = 0; i < productIds.size(); ++i) {
            bind(_movement, 1, IdGenerator().newUuid().toStdString());
            bind(_movement, 2, productIds[i]);
            sqlite3_bind_int64(_movement, 3, stockAfter[i]);
            bind(_movement, 4, now);
            bind(_movement, 5, receptionId);
            step(_movement);
        }
        check(_connection, sqlite3_exec(_connection, "COMMIT", nullptr, nullptr, nullptr));
    }

private:
    // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused many
    // times.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(_connection,
              sqlite3_prepare_v3(_connection, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
        return statement;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because callers pass
    // temporaries, such as a new UUID, that are gone before the step runs. Indexes start at 1.
    static void bind(sqlite3_stmt* statement, int index, const std::string& text) {
        sqlite3_bind_text(statement, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    }
    // For statements that return no rows. The reset leaves the statement ready for new values on
    // the next call.
    void step(sqlite3_stmt* statement) {
        check(_connection, sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }
    // An update of one product's column to the value, with its change time.
    void update(sqlite3_stmt* statement, std::int64_t value, const std::string& now, const std::string& id) {
        sqlite3_bind_int64(statement, 1, value);
        bind(statement, 2, now);
        bind(statement, 3, id);
        step(statement);
    }

    sqlite3* _connection;
    sqlite3_stmt* _read;
    sqlite3_stmt* _updateStock;
    sqlite3_stmt* _updateCost;
    sqlite3_stmt* _reception;
    sqlite3_stmt* _line;
    sqlite3_stmt* _movement;
};

void Receive(benchmark::State& state) {
    const auto lineCount = static_cast<std::size_t>(state.range(0));
    // Declared before the store so that it is destroyed after it, when the directory and both
    // database files are removed.
    QTemporaryDir dir;
    auto store = SqliteMinimarketDatabase::open(dir.filePath(QStringLiteral("store.db")));
    const std::vector<Product> products = seedCatalogue(*store);
    const QString barePath = dir.filePath(QStringLiteral("bare.db"));
    std::vector<std::string> bareIds;
    {
        // The program's own open creates the schema and settings of the bare file too. The inner
        // scope ends this store before the raw connection is opened.
        auto bareStore = SqliteMinimarketDatabase::open(barePath);
        for (const Product& product : seedCatalogue(*bareStore)) {
            bareIds.push_back(product.id().value().toStdString());
        }
    }
    sqlite3* bare = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path fails instead of producing an empty database.
    // SQLITE_OPEN_NOMUTEX fits a connection used by one thread only.
    check(bare, sqlite3_open_v2(QFile::encodeName(barePath).constData(), &bare,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr));
    // Write-ahead logging is recorded in the database file, but these two settings belong to a
    // connection and have to be set again here.
    sqlite3_exec(bare, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    // An optional, so that the writer can be destroyed before the connection is closed.
    std::optional<BareReceptionWriter> bareWriter(std::in_place, bare);
    ReceiveGoods receiveGoods(store->unitOfWork(), IdGenerator(), Clock());

    double storeSeconds = 0;
    double bareSeconds = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReceiveGoodsInput input{.supplier = QStringLiteral("Distribuidora"), .lines = {}};
        std::vector<std::string> forBare;
        // next carries on across iterations: the first takes products 0 to 199, the tenth 1800 to
        // 1999, and the eleventh starts again at 0. Both sides get the same positions.
        for (std::size_t i = 0; i < lineCount; ++i, ++next) {
            const Product& product = products[next % products.size()];
            // The cost of 600 differs from the seeded 500, so a product's first reception really
            // changes its cost.
            input.lines.push_back({.productId = product.id(),
                                   .quantity = product.type() == ProductType::weighed ? 2500 : 12,
                                   .unitCostPesos = 600});
            forBare.push_back(bareIds[next % bareIds.size()]);
        }
        state.ResumeTiming();

        const auto start = SteadyClock::now();
        receiveGoods.call(input);
        const auto stored = SteadyClock::now();
        bareWriter->write(forBare);
        const auto bareWritten = SteadyClock::now();
        // Only the use case counts as the iteration's time. The bare write that follows it goes
        // into the counters alone.
        state.SetIterationTime(secondsBetween(start, stored));
        storeSeconds += secondsBetween(start, stored);
        bareSeconds += secondsBetween(stored, bareWritten);
    }
    // Finalizes the statements first, because sqlite3_close refuses to close a connection that
    // still has some.
    bareWriter.reset();
    sqlite3_close(bare);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareSeconds / iterations * 1e3;
    // A ratio of totals, not a mean of ratios: 0.2 s against 0.1 s over 20 iterations gives a
    // bare_ms of 5 and a ratio of 2.
    state.counters["ratio"] = storeSeconds / bareSeconds;
}

} // namespace

// UseManualTime makes the library report the times passed to SetIterationTime.
BENCHMARK(Receive)->Arg(200)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
