#pragma once

#include "services/event_stream.h"
#include "services/inventory_service.h"
#include "services/local_inventory_connection.h"

#include <QObject>
#include <QString>

namespace SQLite {
class Database;
}

// The inventory store over the local inventory file. It opens the file on the turn of the event loop
// after its creation; every opening publishes the product list once. It catches nothing: a file that
// cannot be opened, a failed query or a product document that does not decode reaches whoever waits
// for the operation, and the stream then receives nothing.
class SqliteInventoryService : public QObject, public InventoryService {
public:
    explicit SqliteInventoryService(const QString& databasesFolder);
    ~SqliteInventoryService() override;

    // Opens the file through database(), which publishes the products. Started once, on the turn after
    // creation; nobody waits for it, so a failure is only logged.
    QCoro::Task<> _init();

    // The open connection; when there is none, opens the file and publishes the products first.
    QCoro::Task<SQLite::Database*> database();

    // A subscriber receives the lists published after it subscribed.
    Stream<Productos> productosStream() override;

    // Publishes two equal lists in a row: one from the reopening, one from its own read.
    QCoro::Task<> reload() override;
    QCoro::Task<> closeAndHold() override;
    void endHold() override;
    void dispose() override;

private:
    // Reads every product row and publishes the list; throws when a row does not decode.
    QCoro::Task<> _emitProducts();

    EventStream<Productos> _productos;
    LocalInventoryConnection _connection;
};
