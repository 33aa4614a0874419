// The catalogue data service's reads of the older store against the floor they cannot go below: the same
// rows stepped through with the bare SQLite C API on the service's own connection, and every document
// parsed by nlohmann into the same JSON type, timed side by side in every iteration so that the ratio
// holds on a noisy machine.
//
// EmitVentas/100000: _emitVentas over 100 000 sales of three lines each (each line with its book): read,
// decode, sort newest first, cache and publish.
// EmitCategorias/10000: _emitCategorias over 10 000 categories.
// The counters give the floor's time and the ratio operation/floor, by the wall clock and by the thread's
// processor time (which holds better on a crowded machine).

#include "services/offline_data_service.h"
#include "support/bare_reads.h"
#include "support/bench_main.h"
#include "support/local_inventory_demo.h"
#include "support/timing.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int demoCategories = 10000;
constexpr int demoSales = 100000;

// The demo file and a data service over it, made once per run.
struct DemoInventory {
    DemoInventory() {
        fillLocalInventory(folder.path(), demoCategories, demoSales);
        service = std::make_unique<OfflineDataService>(folder.path());
        // The warm-up reads every list once; the benchmarks then read again.
        QCoreApplication::processEvents();
        connection = QCoro::waitFor(service->database())->getHandle();
    }

    QTemporaryDir folder;
    std::unique_ptr<OfflineDataService> service;
    sqlite3* connection = nullptr;
};

DemoInventory& demoInventory() {
    static DemoInventory inventory;
    return inventory;
}

void compareWithFloor(benchmark::State& state, const std::function<QCoro::Task<>(OfflineDataService&)>& read,
                      const char* floorQuery, std::size_t expectedRows) {
    DemoInventory& inventory = demoInventory();
    double operationSeconds = 0;
    double floorSeconds = 0;
    double operationCpu = 0;
    double floorCpu = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const double startCpu = threadCpuSeconds();
        QCoro::waitFor(read(*inventory.service));
        const auto emitted = SteadyClock::now();
        const double emittedCpu = threadCpuSeconds();
        const std::size_t parsed = readAndParseDocuments(inventory.connection, floorQuery);
        const auto floor = SteadyClock::now();
        const double floorEndCpu = threadCpuSeconds();
        if (parsed != expectedRows) {
            state.SkipWithError("the floor read another number of rows");
            break;
        }
        operationSeconds += secondsBetween(start, emitted);
        floorSeconds += secondsBetween(emitted, floor);
        operationCpu += emittedCpu - startCpu;
        floorCpu += floorEndCpu - emittedCpu;
        state.SetIterationTime(secondsBetween(start, emitted));
    }
    const auto perIteration = [&state](double seconds) {
        return benchmark::Counter(seconds * 1e3 / static_cast<double>(state.iterations()));
    };
    state.counters["floor_ms"] = perIteration(floorSeconds);
    state.counters["emit/floor"] = floorSeconds > 0 ? operationSeconds / floorSeconds : 0;
    state.counters["cpu_ms"] = perIteration(operationCpu);
    state.counters["floor_cpu_ms"] = perIteration(floorCpu);
    state.counters["emit/floor_cpu"] = floorCpu > 0 ? operationCpu / floorCpu : 0;
}

void EmitVentas(benchmark::State& state) {
    compareWithFloor(
        state, [](OfflineDataService& service) { return service._emitVentas(); },
        "SELECT id, data FROM ventas", demoSales);
}
BENCHMARK(EmitVentas)->Name("EmitVentas/100000")->UseManualTime()->Unit(benchmark::kMillisecond);

void EmitCategorias(benchmark::State& state) {
    compareWithFloor(
        state, [](OfflineDataService& service) { return service._emitCategorias(); },
        "SELECT id, data FROM categorias", demoCategories);
}
BENCHMARK(EmitCategorias)->Name("EmitCategorias/10000")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Each read writes three log lines; they would only crowd the report.
    QLoggingCategory::setFilterRules(QStringLiteral("OfflineDataService.info=false"));
    return runBenchmarks(argc, argv);
}
