#pragma once

#include <QFuture>
#include <QPromise>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

// Runs `work` on a thread of its own; the future, awaited with co_await on the GUI thread, gives its
// result or throws its exception. The work must not touch anything of the GUI thread: it gets its own
// connections and files, and copies of what it needs. Not a coroutine on purpose: the function is moved
// into the thread, never into a coroutine frame.
template <typename T> QFuture<T> onWorkerThread(std::function<T()> work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    std::thread([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }).detach();
    return future;
}
