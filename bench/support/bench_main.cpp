/*
 * Runs the benchmarks picked by the command line and returns the exit code, 1 when an argument
 * isn't recognised.
 */
#include "support/bench_main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

int runSpecified(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace

int runBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runSpecified(argc, argv);
}

int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeQuit) {
    // The last argument, 0, keeps a value that is already set. QApplication picks its platform
    // while being constructed, so this has to come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int result = runSpecified(argc, argv);
    if (beforeQuit) {
        beforeQuit();
    }
    return result;
}
