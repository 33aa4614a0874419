/*
 * Keeps the catalogue lists in memory and runs the catalogue changes against the database. A
 * change goes through _change, which runs its use case and, once that succeeds, rereads the lists
 * with load() instead of patching them. Failures land in _lastFailure, which loads and changes
 * share, so _loadFailed is set beside it to tell which kind the text is about. The archived list
 * is read apart, by loadArchived(), and restore() refreshes it as well.
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/raised_flag.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(productControllerLog, "MinimarketProductController")
}

// The database is held by reference and must outlive this object.
MinimarketProductController::MinimarketProductController(SqliteMinimarketDatabase& database, QObject* parent)
    : QObject(parent)
    , _database(database)
    , _createProduct(database.unitOfWork(), IdGenerator(), Clock())
    , _adjustStock(database.unitOfWork(), IdGenerator(), Clock())
    , _updateProduct(database.unitOfWork(), IdGenerator(), Clock())
    , _archiveProduct(database.unitOfWork(), Clock())
    , _restoreProduct(database.unitOfWork(), Clock())
    , _createCategory(database.unitOfWork(), IdGenerator(), Clock())
    , _renameCategory(database.unitOfWork())
    , _removeCategory(database.unitOfWork())
    , _listReplenishmentCandidates(database.products()) {}

MinimarketProductController::~MinimarketProductController() = default;

QCoro::Task<> MinimarketProductController::load() {
    {
        // The inner block ends before the last changed(), so that its listeners no longer find the
        // model loading.
        const RaisedFlag loading(*this, _isLoading);
        _lastFailure.clear();
        _loadFailed = false;
        emit changed();
        // Three separate reads: a failure stops there, and the lists read before it keep their new
        // contents.
        _loadFailed = _lastFailure.capture([&] {
            _products = _database.products()->listActive();
            _replenishmentCandidates = _listReplenishmentCandidates.call();
            _categories = _database.categories()->listAll();
        });
    }
    emit changed();
    co_return;
}

QCoro::Task<bool> MinimarketProductController::create(CreateProductInput input) {
    // The closure owns the input, and the task of _change owns the closure, so nothing refers to
    // this call's parameters once it has returned.
    return _change([this, input = std::move(input)] { _createProduct.call(input); });
}

QCoro::Task<bool> MinimarketProductController::update(UpdateProductInput input) {
    return _change([this, input = std::move(input)] { _updateProduct.call(input); });
}

QCoro::Task<bool> MinimarketProductController::archive(Product product) {
    return _change([this, id = product.id()] { _archiveProduct.call(id); });
}

QCoro::Task<> MinimarketProductController::loadArchived() {
    // The list is assigned after the read has returned, so a failed read leaves the previous
    // archived products in place.
    _loadFailed = _lastFailure.capture([&] { _archivedProducts = _database.products()->listArchived(); });
    emit changed();
    co_return;
}

QCoro::Task<bool> MinimarketProductController::restore(Product product) {
    // Emptied first, so that a refused restore does not leave the result of an earlier one to be
    // read.
    _lastRestored.reset();
    // Made apart from the co_await: g++ 12 can destroy an argument made inside a co_await expression twice.
    QCoro::Task<bool> restoring =
        _change([this, id = product.id()] { _lastRestored = _restoreProduct.call(id); });
    const bool restored = co_await restoring;
    if (restored) {
        co_await loadArchived();
    }
    co_return restored;
}

QCoro::Task<bool> MinimarketProductController::createCategory(QString name) {
    return _change([this, name = std::move(name)] { _createCategory.call(name); });
}

QCoro::Task<bool> MinimarketProductController::renameCategory(QString categoryId, QString name) {
    return _change([this, categoryId = std::move(categoryId), name = std::move(name)] {
        _renameCategory.call(categoryId, name);
    });
}

QCoro::Task<bool> MinimarketProductController::removeCategory(QString categoryId) {
    return _change([this, categoryId = std::move(categoryId)] { _removeCategory.call(categoryId); });
}

std::vector<QString> MinimarketProductController::categoryIdsOf(const ProductId& productId) const {
    try {
        // A failure here is logged and leaves errorMessage alone: the method is const and sends no
        // changed().
        return _database.categories()->listIdsForProduct(productId);
    } catch (const std::exception& error) {
        qCWarning(productControllerLog) << "Categories of" << productId.value() << "unread:" << error.what();
        return {};
    }
}

QCoro::Task<bool> MinimarketProductController::_change(std::function<void()> change) {
    // Lowered before the change runs, so that a refusal is not taken for a failed load.
    _loadFailed = false;
    if (_lastFailure.capture(change)) {
        emit changed();
        co_return false;
    }
    // True tells that the change was stored; a reload that fails afterwards shows in loadFailed()
    // and does not turn the answer into false.
    co_await load();
    co_return true;
}

QCoro::Task<bool> MinimarketProductController::adjustStock(StockAdjustmentRequest request) {
    return _change([this, request = std::move(request)] {
        // Of the product, its id alone is passed on, beside the signed delta.
        _adjustStock.call({
            .productId = request.product.id(),
            .delta = request.delta,
            .reason = request.reason,
            .note = request.note,
        });
    });
}
