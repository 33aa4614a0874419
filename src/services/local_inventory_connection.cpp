#include "services/local_inventory_connection.h"

#include <QPointer>
#include <SQLiteCpp/Database.h>
#include <stdexcept>
#include <utility>

// Suspends the caller until the hold ends (or the connection is shut down).
struct LocalInventoryConnection::Release {
    LocalInventoryConnection& connection;

    bool await_ready() const noexcept { return !connection._held || connection._shutDown; }
    void await_suspend(std::coroutine_handle<> waiting) { connection._waiters.push_back(waiting); }
    void await_resume() const noexcept {}
};

LocalInventoryConnection::LocalInventoryConnection(Open open)
    : _open(std::move(open)) {}

LocalInventoryConnection::~LocalInventoryConnection() {
    shutDown();
}

QCoro::Task<LocalInventoryConnection::Opened> LocalInventoryConnection::ensureOpen() {
    // Again after every release: a new hold may have begun before this caller's turn came.
    while (_held && !_shutDown) {
        co_await Release{*this};
    }
    if (_shutDown) {
        throw std::runtime_error("The local inventory database has been shut down");
    }
    if (_connection) {
        co_return Opened{_connection.get(), false};
    }
    _connection = _open();
    co_return Opened{_connection.get(), true};
}

void LocalInventoryConnection::close() {
    _connection.reset();
}

QCoro::Task<> LocalInventoryConnection::closeAndHold() {
    _held = true;
    close();
    co_return;
}

void LocalInventoryConnection::endHold() {
    if (!_held) {
        return;
    }
    _held = false;
    QMetaObject::invokeMethod(
        this, [this] { _resumeWaiters(); }, Qt::QueuedConnection);
}

void LocalInventoryConnection::shutDown() {
    _shutDown = true;
    close();
    while (!_waiters.empty()) {
        const std::coroutine_handle<> waiting = _waiters.front();
        _waiters.pop_front();
        waiting.resume();
    }
}

void LocalInventoryConnection::_resumeWaiters() {
    // Only those waiting now: one that finds a new hold when its turn comes waits again, at the back.
    QPointer<LocalInventoryConnection> self(this);
    for (std::size_t count = _waiters.size(); count > 0 && self && !_waiters.empty(); --count) {
        const std::coroutine_handle<> waiting = _waiters.front();
        _waiters.pop_front();
        waiting.resume();
    }
}
