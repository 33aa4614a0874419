/*
 * Puts rows into a real store and reads them back for assertions. A ProductSeed gathers a
 * product's differences through chained setters, and seedProduct builds it and inserts it through
 * the products port. The other helpers prepare their own statement on the store's connection, bind
 * ids and texts as UTF-8, and finish with it before returning. The stored values come back as
 * plain numbers and texts, so a test can check what was written without going through the ports.
 */
#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include <QString>
#include <SQLiteCpp/SQLiteCpp.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Seeding and inspection of a real minimarket store for the use-case and model tests. Rows the ports
// cannot write or read (categories, stock movements, price changes) go through bound SQL.

// A product to store, described by what differs from a plain untracked standard product at 1 000 pesos.
class ProductSeed {
public:
    explicit ProductSeed(QString name = QStringLiteral("Producto"))
        : _name(std::move(name)) {}
    // Setters change the seed in place and return it for chaining, as in
    // ProductSeed().price(1500).stock(4). A chain on a temporary must be used within the same
    // expression, because the reference it returns dies with the temporary.
    ProductSeed& type(ProductType type) {
        _type = type;
        return *this;
    }
    ProductSeed& price(std::int64_t pesos) {
        _pricePesos = pesos;
        return *this;
    }
    // A product with stock on hand tracks stock.
    ProductSeed& stock(std::int64_t stock) {
        _stock = stock;
        return *this;
    }
    // A threshold alone does not turn stock tracking on; only stock() does.
    ProductSeed& threshold(std::int64_t threshold) {
        _threshold = threshold;
        return *this;
    }
    ProductSeed& code(const QString& code) {
        _code = code;
        return *this;
    }
    ProductSeed& archived() {
        _archived = true;
        return *this;
    }
    ProductSeed& cost(std::int64_t pesos) {
        _costPesos = pesos;
        return *this;
    }

    // Makes a new id at each call, so building one seed twice gives two distinct products. Both
    // timestamps come from a single clock reading and are therefore equal. The stock unit follows
    // the type: for a weighed product, stock(1500) means 1500 grams, and for other types 1500
    // units.
    Product build() const {
        const Instant now = Clock().nowUtc();
        return Product(ProductFields{
            .id = ProductId(IdGenerator().newUuid()),
            .name = _name,
            .code = _code ? std::optional<ProductCode>(ProductCode(*_code)) : std::nullopt,
            .type = _type,
            .stockUnit = _type == ProductType::weighed ? StockUnit::gram : StockUnit::unit,
            .salePrice = Money{_pricePesos},
            .stockTracking = _stock.has_value(),
            .stockOnHand = _stock,
            .stockThreshold = _threshold,
            .archived = _archived,
            .createdAt = now,
            .updatedAt = now,
            .costPesos = _costPesos,
        });
    }

private:
    QString _name;
    ProductType _type = ProductType::standard;
    std::int64_t _pricePesos = 1000;
    // Empty means untracked, while zero is a tracked product that has run out: stock(0) still sets
    // stockTracking.
    std::optional<std::int64_t> _stock;
    std::optional<std::int64_t> _threshold;
    std::optional<QString> _code;
    bool _archived = false;
    std::optional<std::int64_t> _costPesos;
};

// Hands back the product that the port returns from the insert, not the one built from the seed.
inline Product seedProduct(SqliteMinimarketDatabase& db, const ProductSeed& seed) {
    return db.products()->insert(seed.build());
}

// Returns the new id so that the test can refer to the category in later statements. The creation
// time is fixed, so categories seeded together tie on it.
inline QString seedCategory(SqliteMinimarketDatabase& db, const QString& name) {
    const QString id = IdGenerator().newUuid();
    SQLite::Statement insert(
        db.connection(),
        "INSERT INTO categories (id, name, created_at) VALUES (?, ?, '2024-01-01T00:00:00.000Z')");
    insert.bind(1, id.toStdString());
    insert.bind(2, name.toStdString());
    insert.exec();
    return id;
}

// Runs one statement whose only parameters are the given texts, in order.
inline void execSql(SqliteMinimarketDatabase& db, const char* sql,
                    const std::vector<QString>& parameters = {}) {
    SQLite::Statement statement(db.connection(), sql);
    // SQLite numbers parameters from 1 and the vector from 0, so parameters[0] goes to the first
    // placeholder.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        statement.bind(static_cast<int>(i + 1), parameters[i].toStdString());
    }
    statement.exec();
}

// A table name cannot be a bound parameter, so it is joined to the SQL as written.
inline std::int64_t rowCount(SqliteMinimarketDatabase& db, const std::string& table) {
    SQLite::Statement count(db.connection(), "SELECT COUNT(*) FROM " + table);
    // COUNT(*) gives exactly one row even for an empty table, so there is a row to read without
    // checking the step.
    count.executeStep();
    return count.getColumn(0).getInt64();
}

// Nothing comes back both when no product has that id and when its stock is NULL; a stored zero
// comes back as 0. A test that must tell the first two apart has to check separately that the row
// exists.
inline std::optional<std::int64_t> storedStock(SqliteMinimarketDatabase& db, const ProductId& id) {
    SQLite::Statement read(db.connection(), "SELECT stock_on_hand FROM products WHERE id = ?");
    read.bind(1, id.value().toStdString());
    if (!read.executeStep() || read.getColumn(0).isNull()) {
        return std::nullopt;
    }
    return read.getColumn(0).getInt64();
}

// As with storedStock, a missing product and a NULL cost both give nothing, and a cost of 0 stays
// 0.
inline std::optional<std::int64_t> storedCost(SqliteMinimarketDatabase& db, const ProductId& id) {
    SQLite::Statement read(db.connection(), "SELECT cost_pesos FROM products WHERE id = ?");
    read.bind(1, id.value().toStdString());
    if (!read.executeStep() || read.getColumn(0).isNull()) {
        return std::nullopt;
    }
    return read.getColumn(0).getInt64();
}

// Ids, reason and time stay as the stored text, and the two optional fields are empty where the
// column is NULL.
struct MovementRow {
    QString id;
    QString productId;
    QString productName;
    QString reason;
    std::int64_t delta = 0;
    std::int64_t stockAfter = 0;
    std::optional<QString> relatedSaleId;
    std::optional<QString> note;
    QString occurredAt;
};

// Every stored movement, in the order written.
inline std::vector<MovementRow> storedMovements(SqliteMinimarketDatabase& db) {
    // The column numbers used below follow the order of this list, so a column added in the middle
    // shifts those after it. Ordering by rowid rather than by time keeps movements of the same
    // instant in a definite order.
    SQLite::Statement read(db.connection(),
                           "SELECT id, product_id, product_name_snapshot, reason, delta_normalized, "
                           "stock_after_normalized, related_sale_id, note, occurred_at FROM stock_movements "
                           "ORDER BY rowid");
    // Reads whichever row the statement stands on, so it may be called only after a step that
    // returned a row.
    const auto optionalText = [&](int column) {
        return read.getColumn(column).isNull()
                   ? std::nullopt
                   : std::optional<QString>(QString::fromStdString(read.getColumn(column).getString()));
    };
    std::vector<MovementRow> rows;
    while (read.executeStep()) {
        rows.push_back({
            .id = QString::fromStdString(read.getColumn(0).getString()),
            .productId = QString::fromStdString(read.getColumn(1).getString()),
            .productName = QString::fromStdString(read.getColumn(2).getString()),
            .reason = QString::fromStdString(read.getColumn(3).getString()),
            .delta = read.getColumn(4).getInt64(),
            .stockAfter = read.getColumn(5).getInt64(),
            .relatedSaleId = optionalText(6),
            .note = optionalText(7),
            .occurredAt = QString::fromStdString(read.getColumn(8).getString()),
        });
    }
    return rows;
}
