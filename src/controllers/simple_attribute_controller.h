#pragma once

#include "controllers/observable_model.h"
#include "minimarket/domain/errors.h"
#include "services/diagnostic_log.h"
#include "services/event_stream.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QPointer>
#include <exception>
#include <functional>
#include <vector>

// A model of a list of named records that a stream of the catalogue data service feeds. Every change
// goes through executeCRUDOperation, which logs each step and answers whether it went through. Entries
// go to the log under the subclass's own category ("CategoryController", ...).
template <typename T> class SimpleAttributeController : public ObservableModel {
public:
    using LogCategory = const QLoggingCategory& (*)();

    ~SimpleAttributeController() override { dispose(); }

    // A copy of the last list received.
    const std::vector<T>& items() const { return _items; }
    bool isDisposed() const { return _disposed; }

    // (Re)subscribes to itemStream; each list then replaces `items`.
    void init() {
        logEntry(_category(), QStringLiteral("init() – subscribing to itemStream"));
        _notify();
        _subscription.cancel();
        _subscription = itemStream().listen({
            .onData =
                [this](const std::vector<T>& items) {
                    logEntry(_category(), QStringLiteral("itemStream received %1 items").arg(items.size()));
                    _items = items;
                    _notify();
                },
            .onError =
                [this](const QString& error) {
                    logFailure(_category(), QStringLiteral("itemStream error"), error);
                    _notify();
                },
            .onDone = [this] { logEntry(_category(), QStringLiteral("itemStream closed")); },
        });
    }

    // Runs the operation and, once it is done, the success step. Answers false when the model was
    // disposed meanwhile, or when a step failed (the model then subscribes afresh, which brings the
    // current list). Never fails itself.
    QCoro::Task<bool> executeCRUDOperation(std::function<QCoro::Task<>()> operation,
                                           std::function<void()> onSuccess) {
        // Read before the wait: the model may be gone when the operation ends.
        const LogCategory category = _category;
        const QPointer<ObservableModel> self(this);
        logEntry(category(), QStringLiteral("executeCRUDOperation started"));
        std::exception_ptr failure;
        try {
            _notify();
            co_await operation();
            if (!self || _disposed) {
                logEntry(category(), QStringLiteral("executeCRUDOperation aborted – controller disposed"));
                co_return false;
            }
            if (onSuccess) {
                onSuccess();
            }
            logEntry(category(), QStringLiteral("executeCRUDOperation succeeded"));
            _notify();
            co_return true;
        } catch (...) {
            failure = std::current_exception();
        }
        logFailure(category(), QStringLiteral("executeCRUDOperation failed"), errorText(failure));
        if (self && !_disposed) {
            init();
        }
        co_return false;
    }

    // Ends the subscription; the model notifies no more.
    void dispose() {
        _disposed = true;
        _subscription.cancel();
    }

protected:
    explicit SimpleAttributeController(LogCategory category, QObject* parent = nullptr)
        : ObservableModel(parent)
        , _category(category) {}

    virtual Stream<std::vector<T>> itemStream() = 0;

    std::vector<T>& mutableItems() { return _items; }

private:
    void _notify() {
        if (!_disposed) {
            emit changed();
        }
    }

    LogCategory _category;
    std::vector<T> _items;
    Subscription _subscription;
    bool _disposed = false;
};
