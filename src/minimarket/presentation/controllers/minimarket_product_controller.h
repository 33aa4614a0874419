#pragma once

#include "minimarket/application/use_cases/adjust_stock.h"
#include "minimarket/application/use_cases/archive_product.h"
#include "minimarket/application/use_cases/category_changes.h"
#include "minimarket/application/use_cases/create_product.h"
#include "minimarket/application/use_cases/list_replenishment_candidates.h"
#include "minimarket/application/use_cases/restore_product.h"
#include "minimarket/application/use_cases/update_product.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/product_list.h"
#include "minimarket/domain/value_objects.h"
#include "minimarket/presentation/controllers/last_failure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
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

// The catalogue: active products, products to replenish and categories, plus the catalogue changes.
// Notifies through changed() after every change of its state.
class MinimarketProductController : public QObject {
    Q_OBJECT

public:
    explicit MinimarketProductController(SqliteMinimarketDatabase& database, QObject* parent = nullptr);
    ~MinimarketProductController() override;

    // Active products by name, letters compared without regard to case.
    const ProductList& products() const { return _products; }
    // Products to reorder, most urgent first.
    const ProductList& replenishmentCandidates() const { return _replenishmentCandidates; }
    const std::vector<Category>& categories() const { return _categories; }
    bool isLoading() const { return _isLoading; }
    // Text of the last failed load or change.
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
    // True when the change was stored (the lists are then reloaded).
    QCoro::Task<bool> update(UpdateProductInput input);
    // True when the product was archived (the lists are then reloaded, without it).
    QCoro::Task<bool> archive(Product product);
    // Archived products by name, as read by the last loadArchived.
    const ProductList& archivedProducts() const { return _archivedProducts; }
    // Reads the archived products; never fails (a failure ends in errorMessage).
    QCoro::Task<> loadArchived();
    // True when the product is back in the catalogue (both lists are then reloaded); what the restore
    // did is then in lastRestored.
    QCoro::Task<bool> restore(Product product);
    const std::optional<RestoredProduct>& lastRestored() const { return _lastRestored; }
    // True when the category change was stored (the lists are then reloaded).
    QCoro::Task<bool> createCategory(QString name);
    QCoro::Task<bool> renameCategory(QString categoryId, QString name);
    QCoro::Task<bool> removeCategory(QString categoryId);
    // The categories of a product, in the order they were chosen; empty when they cannot be read.
    std::vector<QString> categoryIdsOf(const ProductId& productId) const;

signals:
    void changed();

private:
    // Runs one change of the catalogue; on success reloads the lists, on failure keeps it and notifies.
    // The change is held in the task, so the public operations hand their input over in it.
    QCoro::Task<bool> _change(std::function<void()> change);

    SqliteMinimarketDatabase& _database;
    CreateProduct _createProduct;
    AdjustStock _adjustStock;
    UpdateProduct _updateProduct;
    ArchiveProduct _archiveProduct;
    RestoreProduct _restoreProduct;
    CreateCategory _createCategory;
    RenameCategory _renameCategory;
    RemoveCategory _removeCategory;
    ListReplenishmentCandidates _listReplenishmentCandidates;
    ProductList _products;
    ProductList _replenishmentCandidates;
    std::vector<Category> _categories;
    ProductList _archivedProducts;
    std::optional<RestoredProduct> _lastRestored;
    bool _isLoading = false;
    bool _loadFailed = false;
    LastFailure _lastFailure;
};
