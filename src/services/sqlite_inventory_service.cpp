#include "services/sqlite_inventory_service.h"

#include "minimarket/domain/errors.h"
#include "services/local_inventory_database.h"

#include <QLoggingCategory>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <exception>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcSqliteInventoryService, "SqliteInventoryService")

} // namespace

SqliteInventoryService::SqliteInventoryService(const QString& databasesFolder)
    : _connection(
          [path = localInventoryDatabasePath(databasesFolder)] { return openLocalInventoryDatabase(path); }) {
    // Started, not awaited, once whoever made the store has had the chance to subscribe.
    QMetaObject::invokeMethod(
        this, [this] { _init(); }, Qt::QueuedConnection);
}

// Disposed as it goes. Operations still waiting for a hold to end go on now and fail, while the
// stream is still there.
SqliteInventoryService::~SqliteInventoryService() {
    dispose();
    _connection.shutDown();
}

QCoro::Task<> SqliteInventoryService::_init() {
    std::optional<QString> failure;
    try {
        co_await database();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Nobody waits for this operation: its failure goes where uncaught failures go, the log.
    if (failure) {
        qCCritical(lcSqliteInventoryService).noquote() << "Uncaught failure in _init\n" + *failure;
    }
}

QCoro::Task<SQLite::Database*> SqliteInventoryService::database() {
    const LocalInventoryConnection::Opened opened = co_await _connection.ensureOpen();
    if (opened.justOpened) {
        co_await _emitProducts();
    }
    co_return opened.connection;
}

Stream<Productos> SqliteInventoryService::productosStream() {
    return _productos.stream();
}

QCoro::Task<> SqliteInventoryService::_emitProducts() {
    SQLite::Database* connection = co_await database();
    auto productos = std::make_shared<Productos>();
    SQLite::Statement rows(*connection, "SELECT itemId, data FROM productos");
    while (rows.executeStep()) {
        productos->push_back(Producto::fromJson(rowDocument(storedDocumentText(rows.getColumn(1)), "item_id",
                                                            Json(rows.getColumn(0).getInt64()))));
    }
    _productos.add(std::move(productos));
}

QCoro::Task<> SqliteInventoryService::reload() {
    _connection.close();
    co_await _emitProducts();
}

QCoro::Task<> SqliteInventoryService::closeAndHold() {
    return _connection.closeAndHold();
}

void SqliteInventoryService::endHold() {
    _connection.endHold();
}

void SqliteInventoryService::dispose() {
    _productos.close();
    _connection.close();
}
