#include "minimarket/presentation/controllers/minimarket_product_controller.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/raised_flag.h"

MinimarketProductController::MinimarketProductController(SqliteMinimarketDatabase& database, QObject* parent)
    : QObject(parent)
    , _database(database)
    , _createProduct(database.unitOfWork(), IdGenerator(), Clock())
    , _adjustStock(database.unitOfWork(), IdGenerator(), Clock())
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
    _loadFailed = false;
    if (_lastFailure.capture([&] { _createProduct.call(input); })) {
        emit changed();
        co_return false;
    }
    co_await load();
    co_return true;
}

QCoro::Task<bool> MinimarketProductController::adjustStock(StockAdjustmentRequest request) {
    _loadFailed = false;
    const bool refused = _lastFailure.capture([&] {
        _adjustStock.call({
            .productId = request.product.id(),
            .delta = request.delta,
            .reason = request.reason,
            .note = request.note,
        });
    });
    if (refused) {
        emit changed();
        co_return false;
    }
    co_await load();
    co_return true;
}
