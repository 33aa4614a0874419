#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/sqlite_repositories.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <algorithm>
#include <string_view>

namespace {

// A key whose byte order is SQLite's NOCASE order: the UTF-8 bytes with only the ASCII letters folded
// (std::string compares bytes as unsigned, then length, as NOCASE does).
std::string nocaseKey(std::string_view utf8) {
    std::string key(utf8);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return key;
}

std::string selectProducts(const char* rest) {
    return std::string("SELECT ") + productColumns + " FROM products " + rest;
}

// Sorted here rather than with ORDER BY name COLLATE NOCASE: SQLite sorts whole rows, which for a large
// catalogue costs several times the read itself.
const std::string listActiveSql = selectProducts("WHERE archived_at IS NULL");
const std::string listReplenishmentSql = selectProducts(
    "WHERE archived_at IS NULL AND stock_tracking = 1"
    " AND (stock_on_hand < 0 OR (stock_threshold IS NOT NULL AND stock_on_hand <= stock_threshold))"
    " ORDER BY CASE WHEN stock_on_hand < 0 THEN 0 WHEN stock_on_hand = 0 THEN 1 ELSE 2 END,"
    " name COLLATE NOCASE ASC");
const std::string getActiveByIdSql = selectProducts("WHERE id = ? AND archived_at IS NULL LIMIT 1");
const std::string findActiveByCodeSql = selectProducts("WHERE code = ? AND archived_at IS NULL LIMIT 1");
const std::string insertSql =
    std::string("INSERT INTO products (") + productColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr char updateStockSql[] = "UPDATE products SET stock_on_hand = ?, updated_at = ?"
                                  " WHERE id = ? AND archived_at IS NULL AND stock_tracking = 1";
constexpr char updateDetailsSql[] =
    "UPDATE products SET name = ?, code = ?, sale_price_pesos = ?,"
    " stock_threshold = ?, updated_at = ? WHERE id = ? AND archived_at IS NULL";
constexpr char archiveSql[] =
    "UPDATE products SET archived_at = ?, updated_at = ? WHERE id = ? AND archived_at IS NULL";

class SqliteProductRepository final : public ProductRepository {
public:
    explicit SqliteProductRepository(StatementCache& statements)
        : _statements(statements) {}

    std::vector<Product> listActive() override {
        std::vector<Product> read;
        // The sort key of each product, then its place in `read`, which keeps equal names in table order.
        std::vector<std::pair<std::string, std::size_t>> order;
        auto statement = _statements.get(listActiveSql);
        while (statement.step()) {
            // Mapped first: the mapping checks that the name is text before its bytes are taken.
            read.push_back(productFromRow(statement));
            order.emplace_back(nocaseKey(statement.columnText(productNameColumn)), order.size());
        }
        std::sort(order.begin(), order.end());
        std::vector<Product> products;
        products.reserve(read.size());
        for (const auto& [key, position] : order) {
            products.push_back(std::move(read[position]));
        }
        return products;
    }

    std::vector<Product> listReplenishmentCandidates() override {
        return list(_statements.get(listReplenishmentSql));
    }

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

    Product insert(const Product& product) override {
        auto statement = _statements.get(insertSql);
        bindProduct(statement, product);
        statement.execute();
        return product;
    }

    void updateStock(const ProductId& id, std::int64_t newStockOnHand) override {
        auto statement = _statements.get(updateStockSql);
        statement.bind(1, newStockOnHand);
        statement.bind(2, timestampText(Clock().nowUtc()));
        statement.bind(3, id.value());
        if (statement.execute() != 1) {
            throw StateError("Product stock update failed for " + id.value().toStdString());
        }
    }

    void updateDetails(const Product& product) override {
        auto statement = _statements.get(updateDetailsSql);
        statement.bind(1, product.name());
        if (product.code()) {
            statement.bind(2, product.code()->value());
        } else {
            statement.bindNull(2);
        }
        statement.bind(3, product.salePrice().pesos);
        statement.bind(4, product.stockThreshold());
        statement.bind(5, timestampText(product.updatedAt()));
        statement.bind(6, product.id().value());
        if (statement.execute() != 1) {
            throw StateError("Product update failed for " + product.id().value().toStdString());
        }
    }

    void archive(const ProductId& id, Instant when) override {
        auto statement = _statements.get(archiveSql);
        const std::string stamp = timestampText(when);
        statement.bind(1, stamp);
        statement.bind(2, stamp);
        statement.bind(3, id.value());
        if (statement.execute() != 1) {
            throw StateError("Product archive failed for " + id.value().toStdString());
        }
    }

private:
    static std::vector<Product> list(CachedStatement statement) {
        std::vector<Product> products;
        while (statement.step()) {
            products.push_back(productFromRow(statement));
        }
        return products;
    }

    static std::optional<Product> first(CachedStatement& statement) {
        if (!statement.step()) {
            return std::nullopt;
        }
        return productFromRow(statement);
    }

    StatementCache& _statements;
};

} // namespace

std::unique_ptr<ProductRepository> makeProductRepository(StatementCache& statements) {
    return std::make_unique<SqliteProductRepository>(statements);
}
