/*
 * Exercises the product repository against a SQLite store that each test builds for itself.
 * Products go in through the insertProduct helpers or a direct insert and come back through the
 * repository's reads, whose results are compared as text made by describe or as lists of names.
 * Where those reads cannot show something, such as an archived row or the order SQLite itself
 * gives, the tests run SQL on the store's own connection. That same connection is used to damage
 * rows by hand, so that the failure path of a read is covered too.
 */
#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"
#include "support/temp_store.h"
#include "support/test_values.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace {

// Keeps the order of the products, so comparing two such lists checks the sorting as well as which
// products are there.
QStringList names(const ProductList& products) {
    QStringList result;
    for (const Product& product : products) {
        result << product.name();
    }
    return result;
}

Product insertProduct(TempStore& store, ProductFields fields) {
    return store->products()->insert(Product(std::move(fields)));
}

Product insertProduct(TempStore& store, const QString& name) {
    return insertProduct(store, productFields(name));
}

TEST(ProductRepository, StoredProductsReadBackWithEveryField) {
    TempStore store;
    ProductFields weighed = productFields(QStringLiteral("Palta Hass"));
    weighed.code = ProductCode(QStringLiteral("7801234567890"));
    weighed.type = ProductType::weighed;
    weighed.stockUnit = StockUnit::gram;
    weighed.salePrice = Money{5990};
    weighed.stockOnHand = -250;
    weighed.stockThreshold = 1500;
    // Six fractional digits here and three in updatedAt: the stored text must lose neither.
    weighed.createdAt = instantAt("2024-03-05T14:07:09.123456Z");
    weighed.updatedAt = instantAt("2024-03-06T08:00:00.001Z");
    // The expected text is taken from the Product built from these fields, so the test does not
    // settle whether the outer spaces survive, only that storing changes nothing further.
    ProductFields untracked = productFields(QStringLiteral("  Pan amasado  "));
    untracked.stockTracking = false;
    untracked.stockOnHand = std::nullopt;
    untracked.salePrice = Money{0};
    // Values are bound, never spliced into the SQL.
    ProductFields hostile = productFields(QStringLiteral("'); DROP TABLE products; --"));
    hostile.code = ProductCode(QStringLiteral("x' OR '1'='1"));

    for (const ProductFields& fields : {weighed, untracked, hostile}) {
        const Product product(fields);
        EXPECT_EQ(describe(store->products()->insert(product)), describe(product));
        const auto stored = store->products()->getActiveById(product.id());
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(describe(*stored), describe(product));
    }
    EXPECT_EQ(store->products()->listActive().size(), 3u);
    EXPECT_EQ(describe(*store->products()->findActiveByCode(ProductCode(QStringLiteral("x' OR '1'='1")))),
              describe(Product(hostile)));
}

TEST(ProductRepository, ArchivedProductIsStoredWithItsArchiveTimeAndStaysOutOfReads) {
    TempStore store;
    ProductFields fields = productFields(QStringLiteral("Marraqueta"));
    fields.code = ProductCode(QStringLiteral("MQ"));
    fields.archived = true;
    fields.updatedAt = instantAt("2024-05-01T12:30:00Z");
    const Product archived = insertProduct(store, fields);

    // Plain SQL, because the repository's reads leave archived rows out.
    SQLite::Statement row(store->connection(), "SELECT code, archived_at FROM products");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getString(), "MQ");
    // The fields give no separate archive time: the column takes updatedAt, and its whole second
    // is written with three fractional digits.
    EXPECT_EQ(row.getColumn(1).getString(), "2024-05-01T12:30:00.000Z");

    EXPECT_TRUE(store->products()->listActive().empty());
    EXPECT_EQ(store->products()->getActiveById(archived.id()), std::nullopt);
    EXPECT_EQ(store->products()->findActiveByCode(ProductCode(QStringLiteral("MQ"))), std::nullopt);

    // Its code is free for an active product, and then only once.
    ProductFields successor = productFields(QStringLiteral("Marraqueta grande"));
    successor.code = ProductCode(QStringLiteral("MQ"));
    insertProduct(store, successor);
    EXPECT_EQ(store->products()->findActiveByCode(ProductCode(QStringLiteral("MQ")))->name(),
              QStringLiteral("Marraqueta grande"));
    ProductFields duplicate = productFields(QStringLiteral("Otra marraqueta"));
    duplicate.code = ProductCode(QStringLiteral("MQ"));
    // The exception type is SQLite's own, so the database refuses the second active MQ; the
    // archived row with the same code does not count.
    EXPECT_THROW(insertProduct(store, duplicate), SQLite::Exception);
}

TEST(ProductRepository, CodesMatchExactly) {
    TempStore store;
    ProductFields fields = productFields(QStringLiteral("Coca-Cola 1.5 L"));
    fields.code = ProductCode(QStringLiteral("CC15"));
    insertProduct(store, fields);

    // Outer spaces do not matter to a match, but case and length do: cc15 and the prefix CC1 find
    // nothing.
    EXPECT_TRUE(store->products()->findActiveByCode(ProductCode(QStringLiteral(" CC15 "))).has_value());
    EXPECT_EQ(store->products()->findActiveByCode(ProductCode(QStringLiteral("cc15"))), std::nullopt);
    EXPECT_EQ(store->products()->findActiveByCode(ProductCode(QStringLiteral("CC1"))), std::nullopt);
    EXPECT_EQ(store->products()->getActiveById(ProductId(QStringLiteral("no-such-id"))), std::nullopt);
}

TEST(ProductRepository, ListActiveSortsNamesWithoutRegardToCase) {
    TempStore store;
    for (const char* name : {"banana", "Arroz", "apio", "Zanahoria", "aceite"}) {
        insertProduct(store, QString::fromUtf8(name));
    }
    ProductFields archived = productFields(QStringLiteral("Aaa archivado"));
    archived.archived = true;
    insertProduct(store, archived);

    // In plain byte order the capitals would lead: Arroz, Zanahoria, aceite, apio, banana.
    EXPECT_EQ(names(store->products()->listActive()),
              (QStringList{"aceite", "apio", "Arroz", "banana", "Zanahoria"}));
}

TEST(ProductRepository, ListActiveFollowsSqliteNocaseOrderForAnyName) {
    // Only ASCII letters are folded, other characters compare by their UTF-8 bytes, a prefix comes first.
    TempStore store;
    // The underscore tells which way letters are folded: its byte 95 lies after Z (90) and before
    // a (97), so with capitals lowered it comes before the letters, and with small letters raised
    // it would come after them.
    for (const char* name : {"Ñoquis", "queso", "Queso rallado", "_especial", "zapallo", "Zapallo", "Ábaco",
                             "agua", "Agua mineral", "1 kg sal", "éclair", "Z"}) {
        insertProduct(store, QString::fromUtf8(name));
    }
    SQLite::Statement sorted(
        store->connection(),
        "SELECT name FROM products WHERE archived_at IS NULL ORDER BY name COLLATE NOCASE");
    QStringList expected;
    while (sorted.executeStep()) {
        expected << QString::fromStdString(sorted.getColumn(0).getString());
    }
    const QStringList listed = names(store->products()->listActive());
    // Names equal but for case may come in either order; compare them case-folded the way SQLite does.
    auto asciiFolded = [](QStringList list) {
        for (QString& name : list) {
            for (QChar& c : name) {
                // Only A to Z: lowering Ñ or Á as well would make names equal that NOCASE keeps
                // apart.
                if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
                    c = c.toLower();
                }
            }
        }
        return list;
    };
    EXPECT_EQ(asciiFolded(listed), asciiFolded(expected));
    // Without this, two lists missing the same names would still pass as equal.
    EXPECT_EQ(listed.size(), 12);
}

// Stock below zero is listed with or without a threshold; otherwise a threshold is needed and the
// stock must not exceed it, so 5 of 5 is in, 6 of 5 is out, and 0 without a threshold is out.
// Negative stock comes first, then zero, then the rest by name without regard to case: Abajo (2),
// Bajo el umbral (5), tres (3), although 3 is less than 5.
TEST(ProductRepository, ReplenishmentListsTheMostUrgentFirst) {
    TempStore store;
    struct Seed {
        const char* name;
        std::optional<std::int64_t> stock;
        std::optional<std::int64_t> threshold;
        bool archived = false;
    };
    const Seed seeds[] = {
        {"tres", 3, 5},
        {"Cero", 0, 5},
        {"menos dos", -2, 5},
        {"cero sin umbral", 0, std::nullopt},
        {"Menos uno sin umbral", -1, std::nullopt},
        {"Bajo el umbral", 5, 5},
        {"sobre el umbral", 6, 5},
        {"archivado", -5, 5, true},
        {"sin control", std::nullopt, std::nullopt},
        {"Abajo", 2, 5},
    };
    for (const Seed& seed : seeds) {
        ProductFields fields = productFields(QString::fromUtf8(seed.name));
        // Tracking follows from the stock, because a product without tracking may not have stock
        // on hand.
        fields.stockTracking = seed.stock.has_value();
        fields.stockOnHand = seed.stock;
        fields.stockThreshold = seed.threshold;
        fields.archived = seed.archived;
        insertProduct(store, fields);
    }

    EXPECT_EQ(names(store->products()->listReplenishmentCandidates()),
              (QStringList{"menos dos", "Menos uno sin umbral", "Cero", "Abajo", "Bajo el umbral", "tres"}));
}

TEST(ProductRepository, UpdateStockSetsTheStockAndTheChangeTime) {
    TempStore store;
    const Product product = insertProduct(store, QStringLiteral("Leche entera 1 L"));
    // updateStock is given no time, so the change time can only be held between two clock
    // readings.
    const Instant before = Clock().nowUtc();

    // The number is the new stock, not a change to add to the old one.
    store->products()->updateStock(product.id(), -4);

    const Product updated = *store->products()->getActiveById(product.id());
    EXPECT_EQ(updated.stockOnHand(), -4);
    EXPECT_GE(updated.updatedAt(), before);
    EXPECT_LE(updated.updatedAt(), Clock().nowUtc());
    EXPECT_EQ(updated.createdAt(), product.createdAt());
}

TEST(ProductRepository, UpdateStockFailsUnlessOneActiveTrackedProductChanged) {
    TempStore store;
    ProductFields archived = productFields(QStringLiteral("Archivado"));
    archived.archived = true;
    ProductFields untracked = productFields(QStringLiteral("Sin control"));
    untracked.stockTracking = false;
    untracked.stockOnHand = std::nullopt;
    // One identifier for each way to miss: archived, untracked, and not in the table.
    const ProductId ids[] = {insertProduct(store, archived).id(), insertProduct(store, untracked).id(),
                             ProductId(QStringLiteral("0b7c5f0e-0000-4000-8000-000000000000"))};

    for (const ProductId& id : ids) {
        try {
            store->products()->updateStock(id, 1);
            ADD_FAILURE() << "updated " << id.value().toStdString();
        } catch (const StateError& error) {
            EXPECT_EQ(error.what(), "Product stock update failed for " + id.value().toStdString());
        }
    }
    // An update that wrote the row and threw afterwards would show up here.
    SQLite::Statement stocks(store->connection(), "SELECT COUNT(*) FROM products WHERE stock_on_hand = 1");
    stocks.executeStep();
    EXPECT_EQ(stocks.getColumn(0).getInt(), 0);
}

// A stored row that does not map to a product fails the whole read.
struct BrokenRow {
    const char* what;
    const char* sql; // ?1 is the identifier of the product to break
    const char* message;
};

TEST(ProductRepository, UnmappableRowFailsTheWholeRead) {
    const BrokenRow cases[] = {
        {"unknown type", "UPDATE products SET product_type = 'bulk' WHERE id = ?1",
         "Unknown ProductType name: bulk"},
        {"unknown unit", "UPDATE products SET stock_unit = 'kg' WHERE id = ?1", "Unknown StockUnit name: kg"},
        {"unreadable time", "UPDATE products SET updated_at = '05/03/2024' WHERE id = ?1",
         "Invalid time stamp: '05/03/2024'"},
        {"text for a price", "UPDATE products SET sale_price_pesos = 'gratis' WHERE id = ?1",
         "Column sale_price_pesos holds a value of the wrong type"},
        {"blank name", "UPDATE products SET name = ' ' WHERE id = ?1", "Product name is required"},
        {"blank code", "UPDATE products SET code = '  ' WHERE id = ?1", "Product code cannot be empty"},
        {"untracked with stock", "UPDATE products SET stock_tracking = 0 WHERE id = ?1",
         "Products without stock tracking cannot have stock on hand"},
    };

    for (const BrokenRow& broken : cases) {
        // A new store for each case, so one broken row cannot cause the error expected of the
        // next.
        TempStore store;
        // A sound row that sorts before the broken one: the read must throw rather than return it
        // alone.
        store->products()->insert(makeProduct(QStringLiteral("Arroz")));
        const Product bad = store->products()->insert(makeProduct(QStringLiteral("Zapallo")));
        // Lets this connection write values that CHECK constraints of the table may refuse.
        store->connection().exec("PRAGMA ignore_check_constraints = ON");
        SQLite::Statement breakRow(store->connection(), broken.sql);
        breakRow.bind(1, bad.id().value().toStdString());
        // One changed row proves that the damage was done; otherwise the read would be judged on
        // intact data.
        ASSERT_EQ(breakRow.exec(), 1) << broken.what;

        try {
            store->products()->listActive();
            ADD_FAILURE() << broken.what << ": the read succeeded";
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()), broken.message) << broken.what;
        }
    }
}

} // namespace
