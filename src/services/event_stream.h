#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// A listener's place on a stream. Destroying the object, or cancel(), ends the subscription: nothing is
// delivered to it afterwards, not even what was already on its way.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : _cancel(std::move(cancel)) {}
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept
        : _cancel(std::exchange(other._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            _cancel = std::exchange(other._cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel() {
        if (auto cancelNow = std::exchange(_cancel, nullptr)) {
            cancelNow();
        }
    }

private:
    std::function<void()> _cancel;
};

// What a stream tells its listener: each value, an error (as text), and that it has ended. Any of them
// may be left empty.
template <typename T> struct Listener {
    std::function<void(const T&)> onData = {};
    std::function<void(const QString&)> onError = {};
    std::function<void()> onDone = {};
};

// Something that can be listened to, as the stream getters of the services hand it out. Each listen()
// makes a subscription of its own.
template <typename T> class Stream {
public:
    using Listen = std::function<Subscription(Listener<T>)>;

    explicit Stream(Listen listen)
        : _listen(std::move(listen)) {}

    [[nodiscard]] Subscription listen(Listener<T> listener) const { return _listen(std::move(listener)); }

    // The same stream with every value passed through `transform`, for each listener on its own.
    template <typename Transform> auto map(Transform transform) const {
        using Mapped = std::remove_cvref_t<std::invoke_result_t<Transform, const T&>>;
        return Stream<Mapped>([source = _listen, transform](Listener<Mapped> listener) {
            return source(Listener<T>{
                .onData =
                    [transform, onData = std::move(listener.onData)](const T& value) {
                        if (onData) {
                            onData(transform(value));
                        }
                    },
                .onError = std::move(listener.onError),
                .onDone = std::move(listener.onDone),
            });
        });
    }

private:
    Listen _listen;
};

// A stream with many listeners. What is added is delivered on a later turn of the event loop, in the
// order added, to every listener that was listening when it was added and still is; a value added
// while nobody listens is lost. Every listener receives the same value object, which is never copied.
// Must be used from the thread of the Qt application.
template <typename T> class EventStream {
public:
    EventStream()
        : _state(std::make_shared<State>()) {}
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Subscribes the listener; `first`, when given, is delivered to this listener alone before anything
    // added later.
    [[nodiscard]] Subscription listen(Listener<T> listener, std::shared_ptr<const T> first = nullptr) {
        const std::uint64_t id = _state->nextId++;
        _state->listeners.emplace(id, std::move(listener));
        if (first) {
            _post({id}, [first](const Listener<T>& to) {
                if (to.onData) {
                    to.onData(*first);
                }
            });
        }
        return Subscription([weak = std::weak_ptr<State>(_state), id] {
            if (auto state = weak.lock()) {
                state->listeners.erase(id);
            }
        });
    }

    // This stream as a listenable value.
    Stream<T> stream() {
        return Stream<T>([this](Listener<T> listener) { return listen(std::move(listener)); });
    }

    void add(std::shared_ptr<const T> value) {
        if (_state->closed) {
            return;
        }
        _post(_listenerIds(), [value = std::move(value)](const Listener<T>& to) {
            if (to.onData) {
                to.onData(*value);
            }
        });
    }

    void addError(QString error) {
        if (_state->closed) {
            return;
        }
        _post(_listenerIds(), [error = std::move(error)](const Listener<T>& to) {
            if (to.onError) {
                to.onError(error);
            }
        });
    }

    // Tells every listener that the stream has ended; nothing is added afterwards.
    void close() {
        if (_state->closed) {
            return;
        }
        _state->closed = true;
        _post(_listenerIds(), [](const Listener<T>& to) {
            if (to.onDone) {
                to.onDone();
            }
        });
    }

    bool isClosed() const { return _state->closed; }
    bool hasListeners() const { return !_state->listeners.empty(); }

private:
    struct State {
        std::map<std::uint64_t, Listener<T>> listeners;
        std::uint64_t nextId = 0;
        bool closed = false;
    };

    std::vector<std::uint64_t> _listenerIds() const {
        std::vector<std::uint64_t> ids;
        ids.reserve(_state->listeners.size());
        for (const auto& entry : _state->listeners) {
            ids.push_back(entry.first);
        }
        return ids;
    }

    // Delivers on the next turn of the event loop to those of the listeners that are still subscribed
    // then. The state is kept alive through the delivery, whatever the listeners do meanwhile.
    template <typename Deliver> void _post(std::vector<std::uint64_t> ids, Deliver deliver) {
        if (ids.empty()) {
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::weak_ptr<State>(_state), ids = std::move(ids), deliver = std::move(deliver)] {
                const std::shared_ptr<State> state = weak.lock();
                if (!state) {
                    return;
                }
                for (const std::uint64_t id : ids) {
                    const auto found = state->listeners.find(id);
                    if (found == state->listeners.end()) {
                        continue;
                    }
                    // A copy: the listener may cancel its own subscription while it runs.
                    const Listener<T> listener = found->second;
                    deliver(listener);
                }
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> _state;
};
