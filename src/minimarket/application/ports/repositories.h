#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/product_list.h"
#include "minimarket/domain/reception.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

// The ports through which the use cases reach storage. The store runs in place on the GUI thread, so
// these calls are synchronous; the presentation models are where waiting begins.

class ProductRepository {
public:
    virtual ~ProductRepository() = default;
    // Non-archived products ordered by name, ignoring letter case.
    virtual ProductList listActive() = 0;
    // Non-archived, stock-tracked products with negative stock or stock at or under their threshold,
    // most urgent first.
    virtual ProductList listReplenishmentCandidates() = 0;
    virtual std::optional<Product> getActiveById(const ProductId& id) = 0;
    virtual std::optional<Product> findActiveByCode(const ProductCode& code) = 0;
    virtual Product insert(const Product& product) = 0;
    // Sets the stock of a non-archived, stock-tracked product; throws StateError when no such row changed.
    virtual void updateStock(const ProductId& id, std::int64_t newStockOnHand) = 0;
    // Sets the net cost of a non-archived product; throws StateError when no such row changed.
    virtual void updateCost(const ProductId& id, std::int64_t costPesos) = 0;
    // Stores the name, code, sale price, cost, threshold and change time of a non-archived product; its type,
    // unit, tracking and stock stay as stored. Throws StateError when no such row changed.
    virtual void updateDetails(const Product& product) = 0;
    // Withdraws a non-archived product from the catalogue; throws StateError when no such row changed.
    virtual void archive(const ProductId& id, Instant when) = 0;
};

class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;
    virtual std::vector<Category> listAll() = 0;
    virtual void assignToProduct(const std::vector<QString>& categoryIds, const ProductId& productId) = 0;
    // The categories linked to the product, in the order they were linked.
    virtual std::vector<QString> listIdsForProduct(const ProductId& productId) = 0;
    virtual void unassignAllFromProduct(const ProductId& productId) = 0;
};

class SalesRepository {
public:
    virtual ~SalesRepository() = default;
    virtual void insertSale(const Sale& sale) = 0;
    virtual std::optional<Sale> getById(const SaleId& id) = 0;
    // Every sale, newest first, each with its lines in order.
    virtual std::vector<Sale> listRecent() = 0;
    // Stores the cancellation fields; throws StateError when no sale changed.
    virtual void updateSale(const Sale& sale) = 0;
};

class StockMovementRepository {
public:
    virtual ~StockMovementRepository() = default;
    virtual void insert(const StockMovement& movement) = 0;
};

// A reception as listed: what it is and what it came to, without its lines.
struct ReceptionSummary {
    QString id;
    Instant receivedAt;
    QString supplier;
    std::optional<ReceptionDocumentKind> documentKind;
    std::optional<QString> documentNumber;
    std::int64_t lineCount = 0;
    std::int64_t totalCostPesos = 0;
};

class ReceptionRepository {
public:
    virtual ~ReceptionRepository() = default;
    // Stores the reception and its lines, in order.
    virtual void insert(const Reception& reception) = 0;
    virtual std::optional<Reception> getById(const QString& id) = 0;
    // Every reception, newest first.
    virtual std::vector<ReceptionSummary> listRecent() = 0;
    // The suppliers named so far, each once, the one received from last first.
    virtual std::vector<QString> listSuppliers() = 0;
};

// The repositories bound to one open transaction.
struct MinimarketTransaction {
    ProductRepository& products;
    CategoryRepository& categories;
    SalesRepository& sales;
    StockMovementRepository& stockMovements;
    ReceptionRepository& receptions;
};

class UnitOfWork {
public:
    virtual ~UnitOfWork() = default;

    // Runs the body inside one transaction and gives its result. A body that throws leaves nothing
    // written, and its exception reaches the caller unchanged.
    template <typename Body> auto run(Body&& body) -> std::invoke_result_t<Body, MinimarketTransaction&> {
        using Result = std::invoke_result_t<Body, MinimarketTransaction&>;
        if constexpr (std::is_void_v<Result>) {
            runInTransaction([&](MinimarketTransaction& tx) { body(tx); });
        } else {
            std::optional<Result> result;
            runInTransaction([&](MinimarketTransaction& tx) { result.emplace(body(tx)); });
            return std::move(*result);
        }
    }

protected:
    virtual void runInTransaction(const std::function<void(MinimarketTransaction&)>& body) = 0;
};
