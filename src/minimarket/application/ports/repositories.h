#pragma once

#include "minimarket/domain/cash_session.h"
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
    // Stores whether a non-archived product tracks its stock, with its stock, threshold and change time.
    // Throws StateError when no such row changed.
    virtual void updateStockTracking(const Product& product) = 0;
    // Withdraws a non-archived product from the catalogue; throws StateError when no such row changed.
    virtual void archive(const ProductId& id, Instant when) = 0;
    // Archived products ordered by name, ignoring letter case.
    virtual ProductList listArchived() = 0;
    virtual std::optional<Product> getArchivedById(const ProductId& id) = 0;
    // Brings an archived product back to the catalogue with the code given (none: without a code);
    // throws StateError when no archived row changed.
    virtual void restore(const ProductId& id, const std::optional<ProductCode>& code, Instant when) = 0;
};

class CategoryRepository {
public:
    virtual ~CategoryRepository() = default;
    virtual std::vector<Category> listAll() = 0;
    virtual void assignToProduct(const std::vector<QString>& categoryIds, const ProductId& productId) = 0;
    // The categories linked to the product, in the order they were linked.
    virtual std::vector<QString> listIdsForProduct(const ProductId& productId) = 0;
    virtual void unassignAllFromProduct(const ProductId& productId) = 0;
    virtual void insert(const Category& category, Instant createdAt) = 0;
    // Throws StateError when no category has the identifier.
    virtual void rename(const QString& categoryId, const QString& name) = 0;
    // Throws StateError when no category has the identifier.
    virtual void remove(const QString& categoryId) = 0;
    // How many products, archived ones included, are in the category.
    virtual std::int64_t countProducts(const QString& categoryId) = 0;
};

class SalesRepository {
public:
    virtual ~SalesRepository() = default;
    // Stores the sale with its lines under the next sale number (one more than the highest stored) and
    // gives it back with that number.
    virtual Sale insertSale(const Sale& sale) = 0;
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

class CashSessionRepository {
public:
    virtual ~CashSessionRepository() = default;
    // The session that is open, when one is.
    virtual std::optional<CashSession> findOpen() = 0;
    virtual std::optional<CashSession> getById(const CashSessionId& id) = 0;
    // Stores a newly opened session; the store refuses a second open one.
    virtual void insertOpened(const CashSession& session) = 0;
    // Adds to the running totals of an open session; throws StateError when no open session changed.
    virtual void addToTotals(const CashSessionId& id, const CashSessionTotals& change) = 0;
    virtual void insertMovement(const CashMovement& movement) = 0;
    // The movements of a session in the order they were made.
    virtual std::vector<CashMovement> listMovements(const CashSessionId& id) = 0;
    // Stores the closing (and its count) of an open session; throws StateError when none changed.
    virtual void close(const CashSessionId& id, const CashClosing& closing) = 0;
    // The closed sessions, the last closed first, without their counts (getById reads them).
    virtual std::vector<CashSession> listClosed() = 0;
    // The session closed last, without its count: what it left in the drawer is the next float.
    virtual std::optional<CashSession> lastClosed() = 0;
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
    CashSessionRepository& cashSessions;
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
