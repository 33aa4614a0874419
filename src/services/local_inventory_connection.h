#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace SQLite {
class Database;
}

// One service's connection to the local inventory file: opened on first use, closed and forgotten on
// request, and held shut while the file is replaced underneath (a restore). Both services of the file
// keep one each.
class LocalInventoryConnection : public QObject {
public:
    using Open = std::function<std::unique_ptr<SQLite::Database>()>;

    // `open` opens the file; it is called whenever a connection is needed and none is held.
    explicit LocalInventoryConnection(Open open);
    ~LocalInventoryConnection() override;

    struct Opened {
        SQLite::Database* connection;
        bool justOpened; // this call opened the file
    };

    // The open connection, opening the file when there is none. During a hold it first waits for the
    // release. Throws what opening throws, and a runtime error once the connection was shut down.
    QCoro::Task<Opened> ensureOpen();

    // The connection if one is open.
    SQLite::Database* current() const { return _connection.get(); }

    // Closes the connection, if one is open, and forgets it; the next use opens the file again.
    void close();

    // Closes and forgets the connection, and opens none until endHold(): meanwhile every ensureOpen()
    // waits. Ends once the file is closed.
    QCoro::Task<> closeAndHold();
    // Lets the waiting ensureOpen() calls go on, on the next turn of the event loop.
    void endHold();
    bool isHeld() const { return _held; }

    // Closes the connection for good: whatever waits for the release goes on at once and fails, and so
    // does every later use. The owner calls it first thing in its destructor, while the parts that the
    // waiting operations still touch are alive.
    void shutDown();

private:
    struct Release;
    void _resumeWaiters();

    Open _open;
    std::unique_ptr<SQLite::Database> _connection;
    bool _held = false;
    bool _shutDown = false;
    std::deque<std::coroutine_handle<>> _waiters;
};
