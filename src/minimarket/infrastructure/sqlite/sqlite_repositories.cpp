/*
 * Stores categories, their links to products and stock movements, and runs groups of writes as one
 * transaction. The category and movement repositories bind values to statements borrowed from the
 * shared cache. The unit of work builds a full set of repositories over that same cache for each
 * run, so whatever the body writes through them belongs to the open transaction. Sale writes are
 * collected along the way and reach the kept sales history only once the commit has succeeded. The
 * factories at the end hand out objects that hold references, so the connection, the cache and the
 * kept data must outlive them.
 */
#include "minimarket/infrastructure/sqlite/sqlite_repositories.h"

#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/sqlite_cash_session_repository.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {

const std::string listCategoriesSql =
    std::string("SELECT ") + categoryColumns + " FROM categories ORDER BY name ASC";
constexpr char assignCategorySql[] = "INSERT INTO product_categories (product_id, category_id) VALUES (?, ?)";
// A new link gets a rowid above those present, so this order is the order in which the categories
// were assigned.
constexpr char listProductCategoriesSql[] =
    "SELECT category_id FROM product_categories WHERE product_id = ? ORDER BY rowid";
constexpr char unassignCategoriesSql[] = "DELETE FROM product_categories WHERE product_id = ?";
constexpr char insertCategorySql[] = "INSERT INTO categories (id, name, created_at) VALUES (?, ?, ?)";
constexpr char renameCategorySql[] = "UPDATE categories SET name = ? WHERE id = ?";
constexpr char removeCategorySql[] = "DELETE FROM categories WHERE id = ?";
constexpr char countCategoryProductsSql[] = "SELECT COUNT(*) FROM product_categories WHERE category_id = ?";
// related_reception_id comes last, after occurred_at, so it is parameter 10 and not a neighbour of
// related_sale_id at 7.
constexpr char insertMovementSql[] =
    "INSERT INTO stock_movements (id, product_id, product_name_snapshot, reason, delta_normalized,"
    " stock_after_normalized, related_sale_id, note, occurred_at, related_reception_id)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

class SqliteCategoryRepository final : public CategoryRepository {
public:
    explicit SqliteCategoryRepository(StatementCache& statements)
        : _statements(statements) {}

    std::vector<Category> listAll() override {
        auto statement = _statements.get(listCategoriesSql);
        std::vector<Category> categories;
        while (statement.step()) {
            categories.push_back(categoryFromRow(statement));
        }
        return categories;
    }

    // Adds links and leaves existing ones alone, so replacing a product's categories takes a call
    // to unassignAllFromProduct first. The table's parameters run product, then category, the
    // reverse of this method's arguments. An empty list writes nothing. If an insert fails
    // partway, the earlier links are undone only when a unit of work surrounds the call.
    void assignToProduct(const std::vector<QString>& categoryIds, const ProductId& productId) override {
        for (const QString& categoryId : categoryIds) {
            auto statement = _statements.get(assignCategorySql);
            statement.bind(1, productId.value());
            statement.bind(2, categoryId);
            statement.execute();
        }
    }

    std::vector<QString> listIdsForProduct(const ProductId& productId) override {
        auto statement = _statements.get(listProductCategoriesSql);
        statement.bind(1, productId.value());
        std::vector<QString> ids;
        while (statement.step()) {
            ids.push_back(textFromRow(statement, 0));
        }
        return ids;
    }

    // A product without categories is no error here: the delete matches no rows and the count is
    // ignored, unlike in rename and remove.
    void unassignAllFromProduct(const ProductId& productId) override {
        auto statement = _statements.get(unassignCategoriesSql);
        statement.bind(1, productId.value());
        statement.execute();
    }

    void insert(const Category& category, Instant createdAt) override {
        auto statement = _statements.get(insertCategorySql);
        statement.bind(1, category.id());
        statement.bind(2, category.name());
        statement.bind(3, timestampText(createdAt));
        statement.execute();
    }

    void rename(const QString& categoryId, const QString& name) override {
        auto statement = _statements.get(renameCategorySql);
        statement.bind(1, name);
        statement.bind(2, categoryId);
        // SQLite counts the rows that the WHERE matched, even if the new name equals the old one.
        // So renaming to the same name still gives 1, and 0 means that no category has this id.
        if (statement.execute() != 1) {
            throw StateError("Category rename failed for " + categoryId.toStdString());
        }
    }

    void remove(const QString& categoryId) override {
        auto statement = _statements.get(removeCategorySql);
        statement.bind(1, categoryId);
        // The count covers only rows deleted from categories itself, not rows removed by foreign
        // key actions, so it is 1 for a known id whatever links the category had.
        if (statement.execute() != 1) {
            throw StateError("Category removal failed for " + categoryId.toStdString());
        }
    }

    std::int64_t countProducts(const QString& categoryId) override {
        auto statement = _statements.get(countCategoryProductsSql);
        statement.bind(1, categoryId);
        // COUNT(*) without GROUP BY gives exactly one row, so the result of step needs no check; a
        // category without products, or an unknown id, reads as 0.
        statement.step();
        return statement.columnInteger(0);
    }

private:
    StatementCache& _statements;
};

class SqliteStockMovementRepository final : public StockMovementRepository {
public:
    explicit SqliteStockMovementRepository(StatementCache& statements)
        : _statements(statements) {}

    // Stores the change and the resulting stock just as the movement gives them. Nothing here
    // computes either one or updates the product, so the caller must keep them in agreement with
    // the stock it writes.
    void insert(const StockMovement& movement) override {
        auto statement = _statements.get(insertMovementSql);
        statement.bind(1, movement.id());
        statement.bind(2, movement.productId().value());
        statement.bind(3, movement.productNameSnapshot());
        statement.bind(4, storedName(movement.reason()));
        statement.bind(5, movement.deltaNormalized());
        statement.bind(6, movement.stockAfterNormalized());
        // A movement that did not come from a sale stores NULL, which keeps it apart from one with
        // an id.
        if (movement.relatedSaleId()) {
            statement.bind(7, movement.relatedSaleId()->value());
        } else {
            statement.bindNull(7);
        }
        statement.bind(8, movement.note());
        statement.bind(9, timestampText(movement.occurredAt()));
        statement.bind(10, movement.relatedReceptionId());
        statement.execute();
    }

private:
    StatementCache& _statements;
};

class SqliteUnitOfWork final : public UnitOfWork {
public:
    SqliteUnitOfWork(SQLite::Database& connection, StatementCache& statements, ActiveProducts& activeProducts,
                     SalesHistory& salesHistory)
        : _connection(connection)
        , _statements(statements)
        , _activeProducts(activeProducts)
        , _salesHistory(salesHistory) {}

protected:
    // Opens the transaction before any repository exists and commits after the body returns, so
    // the body's reads see its own earlier writes. The repositories are locals of this call: the
    // body must not keep a reference to them after it returns.
    void runInTransaction(const std::function<void(MinimarketTransaction&)>& body) override {
        // Declared ahead of the sales repository, which keeps a pointer to it and records each
        // sale write there while the body runs.
        SaleWrites saleWrites;
        // A body that throws leaves the transaction uncommitted; its destructor rolls it back and the
        // exception goes on as it was thrown. The file is then as it was, and so is the kept history.
        SQLite::Transaction transaction(_connection);
        auto products = makeProductRepository(_statements, _activeProducts);
        SqliteCategoryRepository categories(_statements);
        auto sales = makeSalesRepository(_statements, _salesHistory, saleWrites);
        SqliteStockMovementRepository stockMovements(_statements);
        auto cashSessions = makeCashSessionRepository(_statements);
        auto receptions = makeReceptionRepository(_statements);
        // The members are filled by position, so this order must match the declaration of
        // MinimarketTransaction.
        MinimarketTransaction repositories{*products,      categories,    *sales,
                                           stockMovements, *cashSessions, *receptions};
        body(repositories);
        transaction.commit();
        // Must stay after the commit: if commit throws, this line is skipped and the kept history
        // does not take in sales that the file lacks.
        _salesHistory.applyCommitted(saleWrites);
    }

private:
    SQLite::Database& _connection;
    StatementCache& _statements;
    ActiveProducts& _activeProducts;
    SalesHistory& _salesHistory;
};

} // namespace

std::unique_ptr<CategoryRepository> makeCategoryRepository(StatementCache& statements) {
    return std::make_unique<SqliteCategoryRepository>(statements);
}

std::unique_ptr<StockMovementRepository> makeStockMovementRepository(StatementCache& statements) {
    return std::make_unique<SqliteStockMovementRepository>(statements);
}

std::unique_ptr<UnitOfWork> makeUnitOfWork(SQLite::Database& connection, StatementCache& statements,
                                           ActiveProducts& activeProducts, SalesHistory& salesHistory) {
    return std::make_unique<SqliteUnitOfWork>(connection, statements, activeProducts, salesHistory);
}
