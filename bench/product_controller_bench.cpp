// MinimarketProductController::load over 20 000 products, timed in every iteration beside the bare SQLite
// reads of the same rows (active products, replenishment candidates, categories) through the C API on
// the same connection.
//
// Load/20000/0: the catalogue read in full, as after another program wrote to the file (which it does,
//   untimed, before each load).
// Load/20000/1: the catalogue after a sale of three products (made untimed before each load): the kept
//   list takes their new stock.
//
// Counters: bare_ms, the bare reads; ratio, load over bare.

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "support/bare_reads.h"
#include "support/bench_main.h"
#include "support/demo_data.h"
#include "support/timing.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// The three lists of a load: the products by name, the replenishment candidates, the categories.
std::vector<std::string> loadQueries() {
    const std::string products =
        "SELECT id, name, code, product_type, stock_unit, sale_price_pesos, stock_tracking, "
        "stock_on_hand, stock_threshold, archived_at, created_at, updated_at FROM products ";
    return {products + "WHERE archived_at IS NULL ORDER BY name COLLATE NOCASE ASC",
            products + "WHERE archived_at IS NULL AND stock_tracking = 1 AND (stock_on_hand < 0 OR "
                       "(stock_threshold IS NOT NULL AND stock_on_hand <= stock_threshold)) "
                       "ORDER BY CASE WHEN stock_on_hand < 0 THEN 0 WHEN stock_on_hand = 0 THEN 1 ELSE 2 "
                       "END, name COLLATE NOCASE ASC",
            "SELECT id, name FROM categories ORDER BY name ASC"};
}

void Load(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = SqliteMinimarketDatabase::open(dir.filePath(QStringLiteral("brenlo_minimarket.db")));
    fillDemoShop(*db, static_cast<int>(state.range(0)), 0);
    MinimarketProductController controller(*db);
    BareReads bare(db->connection().getHandle(), loadQueries());
    SQLite::Database otherProgram(db->connection().getFilename(), SQLite::OPEN_READWRITE);
    QCoro::waitFor(controller.load());
    std::vector<ProductId> sold;
    for (const Product& product : controller.products()) {
        if (product.stockTracking() && sold.size() < 3) {
            sold.push_back(product.id());
        }
    }
    const bool afterASale = state.range(1) == 1;

    double loadSeconds = 0;
    double bareSeconds = 0;
    std::int64_t stock = 1000;
    for (auto _ : state) {
        if (afterASale) {
            ++stock;
            db->unitOfWork()->run([&](MinimarketTransaction& tx) {
                for (const ProductId& id : sold) {
                    tx.products.updateStock(id, stock);
                }
            });
        } else {
            otherProgram.exec("UPDATE products SET sale_price_pesos = sale_price_pesos + 1 WHERE rowid = 1");
        }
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

BENCHMARK(Load)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
