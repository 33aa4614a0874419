/*
 * Reads and writes products in the store, keeping active and archived ones apart by whether
 * archived_at is NULL. The lists of active products come from the shared ActiveProducts object,
 * while single products and the archived list are queried each time. Writes go straight to the
 * table and do not tell ActiveProducts themselves; the connection's update hook reports the
 * written rows to it. Each update names the state it expects of the row and throws StateError if
 * it did not change exactly one.
 */
#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/active_products.h"
#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/sqlite_repositories.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

namespace {

// Puts the shared column list in front of the given conditions, so that every query here returns
// its columns in the same order for productFromRow.
std::string selectProducts(const char* rest) {
    return std::string("SELECT ") + productColumns + " FROM products " + rest;
}

const std::string getActiveByIdSql = selectProducts("WHERE id = ? AND archived_at IS NULL LIMIT 1");
const std::string findActiveByCodeSql = selectProducts("WHERE code = ? AND archived_at IS NULL LIMIT 1");
// Needs one placeholder for each name in productColumns: a column added there needs another here
// and a value bound in bindProduct.
const std::string insertSql = std::string("INSERT INTO products (") + productColumns +
                              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Besides archived products, this skips those whose stock is not tracked, so a stock figure cannot
// be written to them this way.
constexpr char updateStockSql[] = "UPDATE products SET stock_on_hand = ?, updated_at = ?"
                                  " WHERE id = ? AND archived_at IS NULL AND stock_tracking = 1";
// Leaves the stock on hand and the tracking flag alone; those have updates of their own.
constexpr char updateDetailsSql[] =
    "UPDATE products SET name = ?, code = ?, sale_price_pesos = ?,"
    " stock_threshold = ?, updated_at = ?, cost_pesos = ? WHERE id = ? AND archived_at IS NULL";
constexpr char updateCostSql[] =
    "UPDATE products SET cost_pesos = ?, updated_at = ? WHERE id = ? AND archived_at IS NULL";
constexpr char archiveSql[] =
    "UPDATE products SET archived_at = ?, updated_at = ? WHERE id = ? AND archived_at IS NULL";
constexpr char updateStockTrackingSql[] =
    "UPDATE products SET stock_tracking = ?, stock_on_hand = ?, stock_threshold = ?, updated_at = ?"
    " WHERE id = ? AND archived_at IS NULL";
// NOCASE treats only the ASCII letters alike, so an accented capital and its small letter sort
// apart. Products with equal names follow their rowid.
const std::string listArchivedSql =
    selectProducts("WHERE archived_at IS NOT NULL ORDER BY name COLLATE NOCASE ASC, rowid ASC");
const std::string getArchivedByIdSql = selectProducts("WHERE id = ? AND archived_at IS NOT NULL LIMIT 1");
// The code is always written, so the one the product had when it was archived stays only if the
// caller passes it again.
constexpr char restoreSql[] = "UPDATE products SET archived_at = NULL, code = ?, updated_at = ? WHERE id = ? "
                              "AND archived_at IS NOT NULL";

class SqliteProductRepository final : public ProductRepository {
public:
    SqliteProductRepository(StatementCache& statements, ActiveProducts& active)
        : _statements(statements)
        , _active(active) {}

    // Both active lists are answered by the shared object, not by a query of this class.
    ProductList listActive() override { return _active.list(); }

    ProductList listReplenishmentCandidates() override { return _active.replenishmentCandidates(); }

    std::optional<Product> getActiveById(const ProductId& id) override {
        auto statement = _statements.get(getActiveByIdSql);
        statement.bind(1, id.value());
        return first(statement);
    }

    std::optional<Product> findActiveByCode(const ProductCode& code) override {
        auto statement = _statements.get(findActiveByCodeSql);
        statement.bind(1, code.value());
        return first(statement);
    }

    // Hands back the product it was given without reading the row again. A broken constraint
    // surfaces as an exception from the statement.
    Product insert(const Product& product) override {
        auto statement = _statements.get(insertSql);
        bindProduct(statement, product);
        statement.execute();
        return product;
    }

    // Takes the stock that results, not the difference: to take 2 from 12 the caller passes 10. An
    // unknown, archived or untracked product matches no row and throws.
    void updateStock(const ProductId& id, std::int64_t newStockOnHand) override {
        auto statement = _statements.get(updateStockSql);
        statement.bind(1, newStockOnHand);
        statement.bind(2, timestampText(Clock().nowUtc()));
        statement.bind(3, id.value());
        if (statement.execute() != 1) {
            throw StateError("Product stock update failed for " + id.value().toStdString());
        }
    }

    // The time of the change comes from the product itself, so the caller sets it beforehand;
    // updateStock and updateCost read the clock instead.
    void updateDetails(const Product& product) override {
        auto statement = _statements.get(updateDetailsSql);
        statement.bind(1, product.name());
        if (product.code()) {
            statement.bind(2, product.code()->value());
        } else {
            // A product without a code stores NULL, which clears any code the row had.
            statement.bindNull(2);
        }
        statement.bind(3, product.salePrice().pesos);
        statement.bind(4, product.stockThreshold());
        statement.bind(5, timestampText(product.updatedAt()));
        statement.bind(6, product.costPesos());
        statement.bind(7, product.id().value());
        if (statement.execute() != 1) {
            throw StateError("Product update failed for " + product.id().value().toStdString());
        }
    }

    void updateCost(const ProductId& id, std::int64_t costPesos) override {
        auto statement = _statements.get(updateCostSql);
        statement.bind(1, costPesos);
        statement.bind(2, timestampText(Clock().nowUtc()));
        statement.bind(3, id.value());
        if (statement.execute() != 1) {
            throw StateError("Product cost update failed for " + id.value().toStdString());
        }
    }

    void archive(const ProductId& id, Instant when) override {
        auto statement = _statements.get(archiveSql);
        // One text for both columns, so the archiving time and the last change are equal.
        const std::string stamp = timestampText(when);
        statement.bind(1, stamp);
        statement.bind(2, stamp);
        statement.bind(3, id.value());
        if (statement.execute() != 1) {
            throw StateError("Product archive failed for " + id.value().toStdString());
        }
    }

    // Flag, stock and threshold change in one statement, so no reader sees the new flag beside the
    // old figures.
    void updateStockTracking(const Product& product) override {
        auto statement = _statements.get(updateStockTrackingSql);
        statement.bind(1, std::int64_t{product.stockTracking() ? 1 : 0});
        statement.bind(2, product.stockOnHand());
        statement.bind(3, product.stockThreshold());
        statement.bind(4, timestampText(product.updatedAt()));
        statement.bind(5, product.id().value());
        if (statement.execute() != 1) {
            throw StateError("Product stock tracking update failed for " +
                             product.id().value().toStdString());
        }
    }

    // Runs its query at every call, as no list of archived products is kept here.
    ProductList listArchived() override {
        auto statement = _statements.get(listArchivedSql);
        std::vector<Product> products;
        while (statement.step()) {
            products.push_back(productFromRow(statement));
        }
        return ProductList(std::move(products));
    }

    std::optional<Product> getArchivedById(const ProductId& id) override {
        auto statement = _statements.get(getArchivedByIdSql);
        statement.bind(1, id.value());
        return first(statement);
    }

    // Works only on an archived product: restoring one that is already active matches no row and
    // throws. Without a code the product comes back with none.
    void restore(const ProductId& id, const std::optional<ProductCode>& code, Instant when) override {
        auto statement = _statements.get(restoreSql);
        if (code) {
            statement.bind(1, code->value());
        } else {
            statement.bindNull(1);
        }
        statement.bind(2, timestampText(when));
        statement.bind(3, id.value());
        if (statement.execute() != 1) {
            throw StateError("Product restore failed for " + id.value().toStdString());
        }
    }

private:
    // Expects the parameters to be bound already. The product is built while the statement still
    // stands on its row.
    static std::optional<Product> first(CachedStatement& statement) {
        if (!statement.step()) {
            return std::nullopt;
        }
        return productFromRow(statement);
    }

    // Both references are borrowed, so the cache and the kept lists have to outlive the
    // repository.
    StatementCache& _statements;
    ActiveProducts& _active;
};

} // namespace

// Repositories made with the same ActiveProducts share its lists, so they should be given the one
// that the connection's update hook keeps informed.
std::unique_ptr<ProductRepository> makeProductRepository(StatementCache& statements, ActiveProducts& active) {
    return std::make_unique<SqliteProductRepository>(statements, active);
}
