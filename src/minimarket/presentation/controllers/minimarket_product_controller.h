#pragma once

#include "minimarket/application/use_cases/adjust_stock.h"
#include "minimarket/application/use_cases/create_product.h"
#include "minimarket/application/use_cases/list_replenishment_candidates.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"
#include "minimarket/presentation/controllers/last_failure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class SqliteMinimarketDatabase;

// What the stock adjustment dialog asks for: a signed, normalised change of a listed product's stock.
struct StockAdjustmentRequest {
    Product product;
    std::int64_t delta = 0;
    StockMovementReason reason = StockMovementReason::correction;
    QString note;
};

// The catalogue: active products, products to replenish and categories, plus the two catalogue changes.
// Notifies through changed() after every change of its state.
class MinimarketProductController : public QObject {
    Q_OBJECT

public:
    explicit MinimarketProductController(SqliteMinimarketDatabase& database, QObject* parent = nullptr);
    ~MinimarketProductController() override;

    // Active products by name, letters compared without regard to case.
    const std::vector<Product>& products() const { return _products; }
    // Products to reorder, most urgent first.
    const std::vector<Product>& replenishmentCandidates() const { return _replenishmentCandidates; }
    const std::vector<Category>& categories() const { return _categories; }
    bool isLoading() const { return _isLoading; }
    // Text of the last failed load, create or adjustment.
    const std::optional<QString>& errorMessage() const { return _lastFailure.text(); }
    // That failure itself, for the screens to put into words; null while errorMessage is absent.
    std::exception_ptr failure() const { return _lastFailure.error(); }
    // Whether errorMessage tells of a failed load, so that the lists may be out of date, rather than of
    // a refused create or adjustment.
    bool loadFailed() const { return _loadFailed; }

    // Reloads the three lists; never fails (a failure ends in errorMessage).
    QCoro::Task<> load();
    // True when the product was stored (the lists are then reloaded).
    QCoro::Task<bool> create(CreateProductInput input);
    // True when the adjustment was stored (the lists are then reloaded).
    QCoro::Task<bool> adjustStock(StockAdjustmentRequest request);

signals:
    void changed();

private:
    SqliteMinimarketDatabase& _database;
    CreateProduct _createProduct;
    AdjustStock _adjustStock;
    ListReplenishmentCandidates _listReplenishmentCandidates;
    std::vector<Product> _products;
    std::vector<Product> _replenishmentCandidates;
    std::vector<Category> _categories;
    bool _isLoading = false;
    bool _loadFailed = false;
    LastFailure _lastFailure;
};
