#include "support/timing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <stdexcept>

namespace {

// Sees the window's update request go by: the frame that paints what changed.
class FrameWatcher : public QObject {
public:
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
