#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs the event loop until the task has finished, then gives its result or throws its failure.
// (QCoro 0.8's waitFor never returns from a task that fails.)
namespace finish_task_detail {

template <typename T> struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
    bool done = false;
};

template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, Outcome<T>* outcome, QEventLoop* loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}

} // namespace finish_task_detail

template <typename T> T finish(QCoro::Task<T>&& task) {
    QEventLoop loop;
    finish_task_detail::Outcome<T> outcome;
    finish_task_detail::settle(std::move(task), &outcome, &loop);
    if (!outcome.done) {
        loop.exec();
    }
    if (outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome.value);
    }
}
