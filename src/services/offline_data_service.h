#pragma once

#include "services/event_stream.h"
#include "services/local_inventory_connection.h"
#include "services/supabase_service.h"

#include <QObject>
#include <QString>
#include <memory>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

// The catalogue data service over the local inventory file. It keeps the last list read of each record
// kind, hands it to every new subscriber before the live updates, and carries out the category
// changes. Every step goes to the log under "OfflineDataService"; no operation fails outward.
class OfflineDataService : public QObject, public SupabaseService {
public:
    // The lists are first read on the turn of the event loop after creation, so that a subscriber
    // attached right after creation hears of the first list.
    explicit OfflineDataService(const QString& databasesFolder);
    ~OfflineDataService() override;

    Stream<Autores> autoresStream() override;
    Stream<Categorias> categoriasStream() override;
    Stream<Editoriales> editorialesStream() override;
    Stream<Ventas> ventasStream() override;

    QCoro::Task<> createCategory(QString name) override;
    QCoro::Task<> updateCategory(QString id, QString newName) override;
    QCoro::Task<> deleteCategory(QString id) override;
    QCoro::Task<> mergeCategories(std::vector<QString> ids, QString newLabel) override;

    // The open connection, opening the file on first use (and creating or upgrading it).
    QCoro::Task<SQLite::Database*> database();

    // Closes and forgets the connection and every cached list, then reads every list again.
    QCoro::Task<> reload();
    // Closes the connection and opens none until endHold(); meanwhile every read waits.
    QCoro::Task<> closeAndHold();
    void endHold();

    // Each reads its table, decodes it, caches the list and publishes it. A failure publishes and
    // caches an empty list.
    QCoro::Task<> _emitAutores();
    QCoro::Task<> _emitCategorias();
    QCoro::Task<> _emitEditoriales();
    QCoro::Task<> _emitVentas();
    void _emitPendingProducts();

    // The pending-products lists, which nothing in the program fills.
    EventStream<PendingProducts>& pendingProductsEvents() { return _pendingProductsEvents; }

private:
    // The live lists of one record kind and the last of them.
    template <typename Record> struct Channel {
        EventStream<std::vector<Record>> events;
        std::shared_ptr<const std::vector<Record>> cache;
    };
    struct Table;

    template <typename Record>
    Stream<std::vector<Record>> _replaying(Channel<Record>& channel, std::string_view getterName);
    template <typename Record> QCoro::Task<> _emit(Channel<Record>& channel, const Table& table);
    void _forgetCaches();

    PendingProducts _pendingProducts;
    Channel<Autor> _autores;
    Channel<Categoria> _categorias;
    Channel<Editorial> _editoriales;
    Channel<Venta> _ventas;
    EventStream<PendingProducts> _pendingProductsEvents;
    LocalInventoryConnection _connection;
};
