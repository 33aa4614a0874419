#include "shell/signal_or_destruction.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Resumptions posted and not yet run. One thread runs every coroutine, so a plain count will do.
int pendingResumptions = 0;

} // namespace

void detail::resumeLater(std::coroutine_handle<> waiting) {
    ++pendingResumptions;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiting] {
            --pendingResumptions;
            waiting.resume();
        },
        Qt::QueuedConnection);
}

void finishWaitingTasks() {
    // A resumed task may delete a dialog later, and a deletion may end another wait: go on until no
    // resumption is left.
    do {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    } while (pendingResumptions > 0);
}
