/*
 * Reads the catalogue tables into lists, caches and publishes them, and carries out category
 * changes on the same connection. A read waits for the connection, decodes the rows, then replaces
 * the cached list and sends it to the subscribers; a new subscriber is first given the cached
 * list. A category change writes its row or rows and then runs the category read again, so
 * subscribers see what is stored. Failures are caught inside each operation and logged, and a
 * failed read publishes an empty list.
 */
#include "services/offline_data_service.h"

#include "minimarket/domain/errors.h"
#include "services/diagnostic_log.h"
#include "services/local_inventory_database.h"

#include <QLoggingCategory>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcOfflineDataService, "OfflineDataService")

void log(const QString& message) {
    logEntry(lcOfflineDataService(), message);
}

// A failure entry for the failure being handled.
void logCurrentFailure(const QString& message, std::exception_ptr failure) {
    logFailure(lcOfflineDataService(), message, errorText(failure));
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// An identifier as the decimal integer of its row, or nothing when it is not one.
std::optional<std::int64_t> rowId(const QString& id) {
    bool ok = false;
    // Base 10 is fixed, so "12" gives 12, while "0x10", "abc" and an empty text give nothing.
    const qlonglong value = id.toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// The document of a new category row: only its name, the identifier being the row's own.
std::string newCategoryDocument(const QString& name) {
    // The "0" only fills the field for toMap() and is erased next, so that the stored document
    // holds no identifier that could contradict its row.
    Json document = Categoria{.id = QStringLiteral("0"), .name = name}.toMap();
    document.erase("id");
    return document.dump();
}

// Opens no transaction of its own: called alone the insert commits at once, and within
// mergeCategories it belongs to that transaction. The row id is read straight after the insert
// because SQLite keeps only the connection's latest one.
std::int64_t insertCategory(SQLite::Database& connection, const QString& name) {
    SQLite::Statement insert(connection, "INSERT INTO categorias (data) VALUES (?)");
    insert.bind(1, newCategoryDocument(name));
    insert.exec();
    return connection.getLastInsertRowid();
}

// Newest first; a sale without a date counts as now, one moment taken for the whole sort, so that the
// order is the same whichever pair is compared first. The keys are sorted, and each sale then moved once.
void sortNewestFirst(Ventas& ventas) {
    const Instant now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    // Each key pairs a moment with the sale's position. With now at 12:00, sales dated 10:00, none
    // and 11:00 give the positions 1, 2, 0. The stable sort leaves sales of the same moment in the
    // order they were read.
    std::vector<std::pair<Instant, std::size_t>> order;
    order.reserve(ventas.size());
    for (std::size_t i = 0; i < ventas.size(); ++i) {
        order.emplace_back(ventas[i].fechaVenta.value_or(now), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    Ventas sorted;
    sorted.reserve(ventas.size());
    for (const auto& entry : order) {
        sorted.push_back(std::move(ventas[entry.second]));
    }
    ventas = std::move(sorted);
}

} // namespace

// How one record kind is read: its operation's name, its query, the plural word of its log entry, and
// whether its identifier column holds text (sales) or integers (the rest).
struct OfflineDataService::Table {
    const char* operation;
    const char* select;
    const char* plural;
    bool textIds;
};

OfflineDataService::OfflineDataService(const QString& databasesFolder)
    : _connection([path = localInventoryDatabasePath(databasesFolder)] {
        // Runs when the connection has to be opened, which can happen again after a close. It
        // holds its own copy of the path and uses nothing of the service object.
        log(QStringLiteral("Opening SQLite database at ") + path);
        auto connection = openLocalInventoryDatabase(
            path, {
                      .creating =
                          [](int version) {
                              log(QStringLiteral("Creating database tables (version %1)").arg(version));
                          },
                      .created = [] { log(QStringLiteral("Database tables created")); },
                      .upgrading =
                          [](int fromVersion, int toVersion) {
                              log(QStringLiteral("Upgrading database from %1 to %2")
                                      .arg(fromVersion)
                                      .arg(toVersion));
                          },
                  });
        log(QStringLiteral("Database opened successfully"));
        return connection;
    }) {
    log(QStringLiteral("Constructor started – warming up streams"));
    // The service is the context object of the queued call, so Qt drops the call if the service is
    // destroyed before the event loop reaches it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Started, not awaited: the four reads interleave where they wait for the connection.
            _emitAutores();
            _emitCategorias();
            _emitEditoriales();
            _emitVentas();
            _emitPendingProducts();
        },
        Qt::QueuedConnection);
}

// Operations still waiting for a hold to end go on now and fail, while the streams are still there.
OfflineDataService::~OfflineDataService() {
    _connection.shutDown();
}

// Callers await this inside their try block, so a failed opening ends as a logged failure of their
// operation. Ask for the pointer anew in each operation rather than storing it, because reload()
// and closeAndHold() close the connection.
QCoro::Task<SQLite::Database*> OfflineDataService::database() {
    const LocalInventoryConnection::Opened opened = co_await _connection.ensureOpen();
    co_return opened.connection;
}

template <typename Record>
Stream<std::vector<Record>> OfflineDataService::_replaying(Channel<Record>& channel,
                                                           std::string_view getterName) {
    // The body runs for each subscription, so it looks at the cache as it is then, not as it was
    // when the getter was called. The channel is held by reference: the service must outlive the
    // stream's use.
    return Stream<std::vector<Record>>([&channel, name = QString::fromLatin1(getterName)](
                                           Listener<std::vector<Record>> listener) {
        if (!channel.cache) {
            log(name + QStringLiteral(" new subscriber – no cache yet, waiting for first emission"));
        } else {
            log(name +
                QStringLiteral(" replaying cached %1 items to new subscriber").arg(channel.cache->size()));
        }
        return channel.events.listen(std::move(listener), channel.cache);
    });
}

Stream<Autores> OfflineDataService::autoresStream() {
    return _replaying(_autores, "autoresStream");
}

Stream<Categorias> OfflineDataService::categoriasStream() {
    return _replaying(_categorias, "categoriasStream");
}

Stream<Editoriales> OfflineDataService::editorialesStream() {
    return _replaying(_editoriales, "editorialesStream");
}

Stream<Ventas> OfflineDataService::ventasStream() {
    return _replaying(_ventas, "ventasStream");
}

template <typename Record>
QCoro::Task<> OfflineDataService::_emit(Channel<Record>& channel, const Table& table) {
    const QString operation = QString::fromLatin1(table.operation);
    log(operation + QStringLiteral(" started"));
    std::exception_ptr failure;
    try {
        // The only wait in this read. The rows are then fetched without suspending, so no other
        // operation of this thread can change the table between two rows.
        SQLite::Database* connection = co_await database();
        SQLite::Statement rows(*connection, table.select);
        auto records = std::make_shared<std::vector<Record>>();
        // Most reads find about as many rows as the last one did.
        records->reserve(channel.cache ? channel.cache->size() : 0);
        // Every row is counted before a failed decoding is reported, as the count is logged first.
        std::size_t rowCount = 0;
        std::exception_ptr decodeFailure;
        while (rows.executeStep()) {
            ++rowCount;
            // After the first bad row the rest are only counted. With five rows and the third
            // undecodable, the log says 5 rows, then the error is rethrown and none of the decoded
            // records is published.
            if (decodeFailure) {
                continue;
            }
            try {
                const SQLite::Column id = rows.getColumn(0);
                // Integer identifiers become decimal text, so row 7 gives "7". The null case
                // exists for sales, whose text key may hold NULL.
                Json idValue = !table.textIds ? Json(std::to_string(id.getInt64()))
                               : id.isNull()  ? Json(nullptr)
                                              : Json(id.getString());
                // The document text is consumed here, before the next executeStep() makes its
                // memory invalid.
                records->push_back(Record::fromMap(
                    rowDocument(storedDocumentText(rows.getColumn(1)), "id", std::move(idValue))));
            } catch (...) {
                decodeFailure = std::current_exception();
            }
        }
        log(operation + QStringLiteral(" query returned %1 raw rows").arg(rowCount));
        if (decodeFailure) {
            std::rethrow_exception(decodeFailure);
        }
        // Decided at compile time, since the sort accepts a list of sales and would not compile
        // for the other records.
        if constexpr (std::is_same_v<Record, Venta>) {
            sortNewestFirst(*records);
        }
        // The cache is set before publishing, so a subscriber that arrives during the publishing
        // is given this list and not the previous one. Both share one object, without a copy.
        channel.cache = records;
        channel.events.add(records);
        log(operation +
            QStringLiteral(" emitted %1 %2").arg(records->size()).arg(QString::fromLatin1(table.plural)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logCurrentFailure(operation + QStringLiteral(" error"), failure);
        // An empty list is not the same as no cache: later subscribers receive it at once instead
        // of waiting for a first list.
        auto empty = std::make_shared<const std::vector<Record>>();
        channel.cache = empty;
        channel.events.add(empty);
    }
}

QCoro::Task<> OfflineDataService::_emitAutores() {
    // Static because _emit takes the table by reference and may suspend; a plain local would be
    // gone when the read resumes.
    static const Table table{"_emitAutores", "SELECT id, data FROM autores", "autores", false};
    return _emit(_autores, table);
}

QCoro::Task<> OfflineDataService::_emitCategorias() {
    static const Table table{"_emitCategorias", "SELECT id, data FROM categorias", "categorias", false};
    return _emit(_categorias, table);
}

QCoro::Task<> OfflineDataService::_emitEditoriales() {
    static const Table table{"_emitEditoriales", "SELECT id, data FROM editoriales", "editoriales", false};
    return _emit(_editoriales, table);
}

QCoro::Task<> OfflineDataService::_emitVentas() {
    static const Table table{"_emitVentas", "SELECT id, data FROM ventas", "ventas", true};
    return _emit(_ventas, table);
}

void OfflineDataService::_emitPendingProducts() {
    // Listeners get a snapshot, so later changes to the member do not reach a list already
    // published.
    auto pending = std::make_shared<const PendingProducts>(_pendingProducts);
    _pendingProductsEvents.add(pending);
    log(QStringLiteral("_emitPendingProducts emitted %1 items").arg(pending->size()));
}

// Null, not an empty list: a subscriber that arrives before the next read then waits for it
// instead of receiving old data.
void OfflineDataService::_forgetCaches() {
    _autores.cache.reset();
    _categorias.cache.reset();
    _editoriales.cache.reset();
    _ventas.cache.reset();
}

// The order matters: the connection is closed and the caches dropped before the first read, which
// opens the file again. The reads run one after another, and since each handles its own failure, a
// bad table does not keep the following ones from being read.
QCoro::Task<> OfflineDataService::reload() {
    log(QStringLiteral("reload() called – closing and reopening database"));
    _connection.close();
    _forgetCaches();
    co_await _emitAutores();
    co_await _emitCategorias();
    co_await _emitEditoriales();
    co_await _emitVentas();
    _emitPendingProducts();
    log(QStringLiteral("reload() completed"));
}

// The caches are kept during a hold, so new subscribers still receive the last lists. Category
// changes wait too, as they need the connection; endHold() has to follow.
QCoro::Task<> OfflineDataService::closeAndHold() {
    return _connection.closeAndHold();
}

void OfflineDataService::endHold() {
    _connection.endHold();
}

QCoro::Task<> OfflineDataService::createCategory(QString name) {
    log(QStringLiteral("createCategory called name=") + quoted(name));
    std::exception_ptr failure;
    try {
        SQLite::Database* connection = co_await database();
        const std::int64_t id = insertCategory(*connection, name);
        log(QStringLiteral("createCategory inserted row id=%1").arg(id));
        // The read catches its own errors, so a failure logged below comes from the opening or the
        // insert, not from reading the list again.
        co_await _emitCategorias();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logCurrentFailure(QStringLiteral("createCategory failed"), failure);
    }
}

QCoro::Task<> OfflineDataService::updateCategory(QString id, QString newName) {
    log(QStringLiteral("updateCategory called id=") + id + QStringLiteral(" newName=") + quoted(newName));
    std::exception_ptr failure;
    try {
        SQLite::Database* connection = co_await database();
        const std::optional<std::int64_t> row = rowId(id);
        if (!row) {
            log(QStringLiteral("updateCategory aborted – invalid id=") + id);
            co_return;
        }
        SQLite::Statement read(*connection, "SELECT data FROM categorias WHERE id = ?");
        read.bind(1, *row);
        if (!read.executeStep()) {
            log(QStringLiteral("updateCategory aborted – no row found for id=") + id);
            co_return;
        }
        // Parsing copies the text out of SQLite's memory, which the reset then gives up. The reset
        // also ends the read before the same row is written.
        Json document = Json::parse(storedDocumentText(read.getColumn(0)));
        read.reset();
        if (!document.is_object()) {
            throw RecordDecodeError("The stored category document is not a JSON object");
        }
        // Only the name changes; other keys of the stored document are written back with their
        // values.
        document["name"] = json_fields::toUtf8(newName);
        SQLite::Statement update(*connection, "UPDATE categorias SET data = ? WHERE id = ?");
        update.bind(1, document.dump());
        update.bind(2, *row);
        const int changed = update.exec();
        log(QStringLiteral("updateCategory updated %1 row(s)").arg(changed));
        co_await _emitCategorias();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logCurrentFailure(QStringLiteral("updateCategory failed"), failure);
    }
}

QCoro::Task<> OfflineDataService::deleteCategory(QString id) {
    log(QStringLiteral("deleteCategory called id=") + id);
    std::exception_ptr failure;
    try {
        SQLite::Database* connection = co_await database();
        const std::optional<std::int64_t> row = rowId(id);
        if (!row) {
            co_return;
        }
        SQLite::Statement remove(*connection, "DELETE FROM categorias WHERE id = ?");
        remove.bind(1, *row);
        // No matching row is not a failure: 0 is logged and the list is still read and published
        // again.
        const int deleted = remove.exec();
        log(QStringLiteral("deleteCategory deleted %1 row(s)").arg(deleted));
        co_await _emitCategorias();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logCurrentFailure(QStringLiteral("deleteCategory failed"), failure);
    }
}

QCoro::Task<> OfflineDataService::mergeCategories(std::vector<QString> ids, QString newLabel) {
    log(QStringLiteral("mergeCategories called ids=[") +
        QStringList(ids.begin(), ids.end()).join(QStringLiteral(", ")) + QStringLiteral("] newLabel=") +
        quoted(newLabel));
    std::exception_ptr failure;
    try {
        SQLite::Database* connection = co_await database();
        std::vector<std::int64_t> rows;
        // Identifiers that are not integers are passed over: "3", "x" and "5" leave the rows 3 and
        // 5. The merge stops only when none is left.
        for (const QString& id : ids) {
            if (const auto row = rowId(id)) {
                rows.push_back(*row);
            }
        }
        if (rows.empty()) {
            log(QStringLiteral("mergeCategories aborted – no valid ids"));
            co_return;
        }
        {
            // An exception before commit() rolls back the deletions and the insert together. The
            // inner block ends the statement and the transaction before the wait that follows.
            SQLite::Transaction transaction(*connection, SQLite::TransactionBehavior::IMMEDIATE);
            SQLite::Statement remove(*connection, "DELETE FROM categorias WHERE id = ?");
            for (const std::int64_t row : rows) {
                remove.bind(1, row);
                // A repeated or unknown identifier deletes 0 rows and does not stop the merge.
                // These counts are logged before the commit, so a failure entry after them means
                // that the deletions were undone.
                const int deleted = remove.exec();
                remove.reset();
                log(QStringLiteral("mergeCategories deleted %1 row(s) for id=%2").arg(deleted).arg(row));
            }
            const std::int64_t id = insertCategory(*connection, newLabel);
            log(QStringLiteral("mergeCategories inserted new row id=%1").arg(id));
            transaction.commit();
        }
        // Read after the commit, so subscribers are sent the merged list only once it is stored.
        co_await _emitCategorias();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logCurrentFailure(QStringLiteral("mergeCategories failed"), failure);
    }
}
