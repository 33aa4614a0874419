#pragma once

#include <functional>

// The body of a benchmark program's main(): runs the benchmarks that the command line names. The models'
// waits run a Qt event loop, so a Qt application object lives for the whole run.

// Under a QCoreApplication, for benchmarks without widgets.
int runBenchmarks(int argc, char** argv);

// Under a QApplication on the offscreen platform (unless QT_QPA_PLATFORM says otherwise), with
// QStandardPaths in test mode. `beforeQuit` runs while the application still exists: shared windows and
// the stores under them are let go there.
int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeQuit = {});
