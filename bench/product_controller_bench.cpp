// MinimarketProductController::load over 20 000 products, timed in every iteration beside the bare SQLite
// reads of the same rows (active products, replenishment candidates, categories) through the C API on
// the same connection.
//
// Counters: bare_ms, the bare reads; ratio, load over bare.

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "support/bench_main.h"
#include "support/demo_data.h"
#include "support/timing.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

void check(sqlite3* connection, int resultCode, int expected = SQLITE_OK) {
    if (resultCode != expected) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
}

// Steps through every row of the three lists and touches every column, as the load must.
class BareLoad {
public:
    explicit BareLoad(SqliteMinimarketDatabase& db)
        : _connection(db.connection().getHandle()) {
        const char* products =
            "SELECT id, name, code, product_type, stock_unit, sale_price_pesos, stock_tracking, "
            "stock_on_hand, stock_threshold, archived_at, created_at, updated_at FROM products ";
        _statements[0] =
            prepare(std::string(products) + "WHERE archived_at IS NULL ORDER BY name COLLATE NOCASE ASC");
        _statements[1] =
            prepare(std::string(products) +
                    "WHERE archived_at IS NULL AND stock_tracking = 1 AND (stock_on_hand < 0 OR "
                    "(stock_threshold IS NOT NULL AND stock_on_hand <= stock_threshold)) "
                    "ORDER BY CASE WHEN stock_on_hand < 0 THEN 0 WHEN stock_on_hand = 0 THEN 1 ELSE 2 "
                    "END, name COLLATE NOCASE ASC");
        _statements[2] = prepare("SELECT id, name FROM categories ORDER BY name ASC");
    }

    ~BareLoad() {
        for (sqlite3_stmt* statement : _statements) {
            sqlite3_finalize(statement);
        }
    }
    BareLoad(const BareLoad&) = delete;
    BareLoad& operator=(const BareLoad&) = delete;

    // The number of bytes and integers read, so that nothing can be left out.
    std::int64_t run() {
        std::int64_t read = 0;
        for (sqlite3_stmt* statement : _statements) {
            const int columns = sqlite3_column_count(statement);
            int result = SQLITE_ROW;
            while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
                for (int column = 0; column < columns; ++column) {
                    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
                        read += sqlite3_column_int64(statement, column);
                    } else if (sqlite3_column_text(statement, column) != nullptr) {
                        read += sqlite3_column_bytes(statement, column);
                    }
                }
            }
            check(_connection, result, SQLITE_DONE);
            sqlite3_reset(statement);
        }
        return read;
    }

private:
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        check(_connection, sqlite3_prepare_v2(_connection, sql.c_str(), -1, &statement, nullptr));
        return statement;
    }

    sqlite3* _connection;
    sqlite3_stmt* _statements[3] = {};
};

void Load(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = SqliteMinimarketDatabase::open(dir.filePath(QStringLiteral("brenlo_minimarket.db")));
    fillDemoShop(*db, static_cast<int>(state.range(0)), 0);
    MinimarketProductController controller(*db);
    BareLoad bare(*db);

    double loadSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        QCoro::waitFor(controller.load());
        const auto loaded = SteadyClock::now();
        benchmark::DoNotOptimize(bare.run());
        const auto bareFinished = SteadyClock::now();
        if (controller.errorMessage()) {
            state.SkipWithError(controller.errorMessage()->toStdString().c_str());
            break;
        }
        state.SetIterationTime(secondsBetween(start, loaded));
        loadSeconds += secondsBetween(start, loaded);
        bareSeconds += secondsBetween(loaded, bareFinished);
    }
    state.counters["products"] = static_cast<double>(controller.products().size());
    state.counters["candidates"] = static_cast<double>(controller.replenishmentCandidates().size());
    state.counters["bare_ms"] = bareSeconds / static_cast<double>(state.iterations()) * 1000;
    state.counters["ratio"] = loadSeconds / bareSeconds;
}

} // namespace

BENCHMARK(Load)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
