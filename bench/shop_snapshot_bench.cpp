// The snapshot of the shop's store (SQLite's online backup API on a read-only connection of its own, the
// copy verified, synced and renamed) against the sqlite3 shell's ".backup" of the same file, and a plain
// cp of it for scale, in the same iterations, so that their ratio holds on a noisy machine. Stores are
// demo shops of 20 000 products (demoShopFile).
//
// Snapshot/<sales>: wall time of takeStoreSnapshot, with the counters shell_s (sqlite3 <file> ".backup
// <copy>"), cp_s (cp <file> <copy>), ratio (snapshot over shell) and cp_ratio (snapshot over cp). Every
// copy is removed before the next one, and the page cache is what the previous copy left.

#include "minimarket/infrastructure/sqlite/store_snapshot.h"
#include "support/bench_main.h"
#include "support/demo_store.h"
#include "support/timing.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

constexpr int demoProducts = 20000;

double timedRun(const QString& program, const QStringList& arguments) {
    const auto start = SteadyClock::now();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        throw std::runtime_error(
            (program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()))
                .toStdString());
    }
    return secondsBetween(start, SteadyClock::now());
}

void Snapshot(benchmark::State& state) {
    const QString live = demoStoreCopy(demoProducts, static_cast<int>(state.range(0)));
    QTemporaryDir copies;
    const QString copy = copies.filePath(QStringLiteral("copia.db"));
    double snapshotSeconds = 0;
    double shellSeconds = 0;
    double cpSeconds = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const StoreSnapshot snapshot = takeStoreSnapshot(
            live, copies.path(), [](const StoreContents&) { return QStringLiteral("tienda.db"); });
        const double taken = secondsBetween(start, SteadyClock::now());
        state.SetIterationTime(taken);
        snapshotSeconds += taken;
        QFile::remove(snapshot.path);

        shellSeconds += timedRun(QStringLiteral("sqlite3"), {live, QStringLiteral(".backup '%1'").arg(copy)});
        QFile::remove(copy);
        cpSeconds += timedRun(QStringLiteral("cp"), {live, copy});
        QFile::remove(copy);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["shell_s"] = shellSeconds / iterations;
    state.counters["cp_s"] = cpSeconds / iterations;
    state.counters["ratio"] = snapshotSeconds / shellSeconds;
    state.counters["cp_ratio"] = snapshotSeconds / cpSeconds;
    state.counters["MB"] = static_cast<double>(QFileInfo(live).size()) / 1e6;
}
BENCHMARK(Snapshot)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
