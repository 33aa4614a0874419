#pragma once

#include <QMetaObject>
#include <QObject>
#include <concepts>
#include <coroutine>
#include <optional>
#include <type_traits>
#include <utility>

namespace detail {
// Resumes the coroutine on a later turn of the event loop.
void resumeLater(std::coroutine_handle<> waiting);
} // namespace detail

// Awaits the next emission of a one-argument signal or the destruction of its sender, whichever comes
// first: the argument, or nothing when the sender went without emitting. qCoro(object, signal) never
// resumes its waiter in that second case, so the waiting coroutine frames would live on for ever.
// The waiter resumes on a later turn of the event loop, never inside the emission or the destructor:
// by then whatever was being destroyed is gone, and a QPointer to it reads null. Keep it in a named
// variable and co_await that (g++ 12 can destroy a temporary made inside a co_await twice); it holds the
// connections and the result for as long as the wait lasts.
template <typename Sender, typename Arg> class SignalOrDestruction {
public:
    using Value = std::remove_cvref_t<Arg>;

    SignalOrDestruction(Sender* sender, void (Sender::*signal)(Arg))
        : _sender(sender)
        , _signal(signal) {}
    ~SignalOrDestruction() { _disconnect(); }
    SignalOrDestruction(const SignalOrDestruction&) = delete;
    SignalOrDestruction& operator=(const SignalOrDestruction&) = delete;

    auto operator co_await() & noexcept {
        struct Awaiter {
            SignalOrDestruction& wait;
            bool await_ready() const noexcept { return wait._sender == nullptr; }
            void await_suspend(std::coroutine_handle<> waiting) { wait._connect(waiting); }
            std::optional<Value> await_resume() { return std::move(wait._result); }
        };
        return Awaiter{*this};
    }

private:
    void _connect(std::coroutine_handle<> waiting) {
        _waiting = waiting;
        _emitted = QObject::connect(_sender, _signal, _sender, [this](Arg value) {
            _result.emplace(value);
            _finish();
        });
        _destroyed = QObject::connect(_sender, &QObject::destroyed, _sender, [this] { _finish(); });
    }

    void _finish() {
        _disconnect();
        _sender = nullptr;
        detail::resumeLater(std::exchange(_waiting, nullptr));
    }

    void _disconnect() {
        QObject::disconnect(_emitted);
        QObject::disconnect(_destroyed);
    }

    Sender* _sender;
    void (Sender::*_signal)(Arg);
    std::coroutine_handle<> _waiting;
    QMetaObject::Connection _emitted;
    QMetaObject::Connection _destroyed;
    std::optional<Value> _result;
};

template <typename Object, typename Sender, typename Arg>
requires std::derived_from<Object, Sender> SignalOrDestruction<Sender, Arg>
signalOrDestruction(Object* object, void (Sender::*signal)(Arg)) {
    return {object, signal};
}

// Runs what the event loop still owes once it no longer turns (after exec() has returned, or at the end
// of a test): the deferred deletions, and the resumptions of the tasks whose screen or dialog went away
// with the window, so that no coroutine is left waiting. Call it after the window is destroyed and before
// the models that those tasks may reach.
void finishWaitingTasks();
