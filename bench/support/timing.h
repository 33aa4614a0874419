#pragma once

#include <QTimer>
#include <chrono>
#include <ctime>

class QWidget;

using SteadyClock = std::chrono::steady_clock;

inline double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The processor time this thread has used, in seconds. Unlike the wall clock it leaves out the time the
// thread waited for a processor, so a ratio of two such times holds on a crowded machine.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the event loop until the window's next frame was painted: the posted layout requests, then the
// update request that paints what changed. Throws when no frame comes within half a second.
void nextFrame(QWidget& window);

// The longest that the thread went without running a timer of 2 ms while the watch lived: no frame could
// be painted sooner, whatever kept the thread busy.
class FrameGapWatch {
public:
    FrameGapWatch();
    double longestSeconds() const { return _longest; }

private:
    QTimer _timer;
    SteadyClock::time_point _last = SteadyClock::now();
    double _longest = 0;
};
