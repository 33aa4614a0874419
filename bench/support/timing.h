#pragma once

#include <chrono>

class QWidget;

using SteadyClock = std::chrono::steady_clock;

inline double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Runs the event loop until the window's next frame was painted: the posted layout requests, then the
// update request that paints what changed. Throws when no frame comes within half a second.
void nextFrame(QWidget& window);
