#pragma once

#include "shell/notices.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <exception>
#include <utility>

namespace detail {
// Shows the failure of a task that nobody awaited as a failure notice, in the words of failureSentence,
// or logs it when the notices are gone.
void showDetachedFailure(Notices* notices, std::exception_ptr failure);

template <typename T> QCoro::Task<> awaitShowingFailure(QCoro::Task<T> task, QPointer<Notices> notices) {
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        showDetachedFailure(notices, failure);
    }
}
} // namespace detail

// Lets a task that nobody awaits (started by a click, a shortcut, a screen's first frame) run to its
// end. Whatever it throws is shown as a failure notice instead of staying unseen in the dropped task, so
// a failure can neither escape into Qt's event handling nor pass unnoticed. Every task that a screen
// starts and does not await is handed to this.
template <typename T> void runDetached(QCoro::Task<T> task, Notices& notices) {
    // The wrapper's own task is dropped at once; its frame frees itself when it ends.
    detail::awaitShowingFailure(std::move(task), QPointer<Notices>(&notices));
}
