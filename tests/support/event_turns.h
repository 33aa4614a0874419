#pragma once

#include <QCoreApplication>

// Runs the event loop for a few turns: what was posted so far is handled, and so is what that posted
// in turn (a stream's deliveries, a service's warm-up and the lists it publishes).
inline void runPendingTurns(int turns = 10) {
    for (int turn = 0; turn < turns; ++turn) {
        QCoreApplication::processEvents();
    }
}
