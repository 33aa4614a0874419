/*
 * Measures what a person would notice in a window: the wait for its next frame, and the longest
 * pause of the event loop.
 */
#include "support/timing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace {

// Sees the window's update request go by: the frame that paints what changed.
class FrameWatcher : public QObject {
public:
    // Returns false so that the window still gets the event and paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) {
            updated = true;
        }
        return false;
    }

    bool updated = false;
};

} // namespace

void nextFrame(QWidget& window) {
    FrameWatcher watcher;
    window.installEventFilter(&watcher);
    const auto giveUp = SteadyClock::now() + std::chrono::milliseconds(500);
    while (!watcher.updated && SteadyClock::now() < giveUp) {
        QCoreApplication::processEvents();
    }
    window.removeEventFilter(&watcher);
    if (!watcher.updated) {
        throw std::runtime_error("No frame was drawn within half a second");
    }
}

// A blocked loop delays the next tick, which then records the whole gap. A pause still under way
// does not count until that tick comes.
FrameGapWatch::FrameGapWatch() {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(2);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        const auto now = SteadyClock::now();
        _longest = std::max(_longest, secondsBetween(_last, now));
        _last = now;
    });
    _timer.start();
}
