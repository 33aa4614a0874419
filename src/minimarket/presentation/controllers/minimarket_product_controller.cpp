#include "minimarket/presentation/controllers/minimarket_product_controller.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/raised_flag.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(productControllerLog, "MinimarketProductController")
}

MinimarketProductController::MinimarketProductController(SqliteMinimarketDatabase& database, QObject* parent)
    : QObject(parent)
    , _database(database)
    , _createProduct(database.unitOfWork(), IdGenerator(), Clock())
    , _adjustStock(database.unitOfWork(), IdGenerator(), Clock())
    , _updateProduct(database.unitOfWork(), Clock())
    , _archiveProduct(database.unitOfWork(), Clock())
    , _listReplenishmentCandidates(database.products()) {}

MinimarketProductController::~MinimarketProductController() = default;

QCoro::Task<> MinimarketProductController::load() {
    {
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
    return _change([this, input = std::move(input)] { _createProduct.call(input); });
}

QCoro::Task<bool> MinimarketProductController::update(UpdateProductInput input) {
    return _change([this, input = std::move(input)] { _updateProduct.call(input); });
}

QCoro::Task<bool> MinimarketProductController::archive(Product product) {
    return _change([this, id = product.id()] { _archiveProduct.call(id); });
}

std::vector<QString> MinimarketProductController::categoryIdsOf(const ProductId& productId) const {
    try {
        return _database.categories()->listIdsForProduct(productId);
    } catch (const std::exception& error) {
        qCWarning(productControllerLog) << "Categories of" << productId.value() << "unread:" << error.what();
        return {};
    }
}

QCoro::Task<bool> MinimarketProductController::_change(std::function<void()> change) {
    _loadFailed = false;
    if (_lastFailure.capture(change)) {
        emit changed();
        co_return false;
    }
    co_await load();
    co_return true;
}

QCoro::Task<bool> MinimarketProductController::adjustStock(StockAdjustmentRequest request) {
    return _change([this, request = std::move(request)] {
        _adjustStock.call({
            .productId = request.product.id(),
            .delta = request.delta,
            .reason = request.reason,
            .note = request.note,
        });
    });
}
