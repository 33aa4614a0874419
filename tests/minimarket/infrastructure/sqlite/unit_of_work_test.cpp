/*
 * Runs units of work against a temporary SQLite store and checks that what a body writes is kept
 * together or not at all. The unit-of-work tests put a product in the store first, let the body
 * write through the transaction's repositories, then read the tables back. After a throw they look
 * for the same error at the caller and for the row counts and stock from before the run. The last
 * test needs no unit of work: it covers the order in which categories are listed and linked to a
 * product.
 */
#include "minimarket/domain/errors.h"
#include "support/temp_store.h"
#include "support/test_values.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A typed error of a use case, as the body of a unit of work would throw it.
class BodyFailed : public TypedError {
public:
    BodyFailed()
        : TypedError("BodyFailed") {}
};

// A table name cannot be bound as an SQL parameter, so it is joined into the text; pass only fixed
// names.
std::int64_t count(TempStore& store, const std::string& table) {
    return store->connection().execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
}

// The delta and the resulting stock are taken as given and not checked against the sale, so
// callers keep them in step with the stock they write. The time comes from the sale, and the empty
// note is later expected as NULL.
StockMovement saleMovement(const Product& product, const Sale& sale, std::int64_t delta, std::int64_t after) {
    return StockMovement(StockMovementFields{
        .id = IdGenerator().newUuid(),
        .productId = product.id(),
        .productNameSnapshot = product.name(),
        .reason = StockMovementReason::sale,
        .deltaNormalized = delta,
        .stockAfterNormalized = after,
        .relatedSaleId = sale.id(),
        .note = std::nullopt,
        .occurredAt = sale.occurredAt(),
    });
}

// Everything a sale writes, as the sale use case writes it; the body may then fail.
void writeSale(MinimarketTransaction& tx, const Product& product, const Sale& sale) {
    // The movement below carries this sale's id, so the sale is written first.
    tx.sales.insertSale(sale);
    // This sets the stock itself, not a difference: 7 is what remains of a test product's 10 after
    // 3 are sold. The figure is fixed, so tests selling a single unit write 7 as well.
    tx.products.updateStock(product.id(), 7);
    tx.stockMovements.insert(saleMovement(product, sale, -3, 7));
}

TEST(UnitOfWork, CommitsWhatTheBodyWroteAndGivesItsResult) {
    TempStore store;
    const Product product = store->products()->insert(makeProduct(QStringLiteral("Leche entera 1 L")));
    const Sale sale = makeSale({productLine(product, 3)}, instantAt("2024-03-05T14:00:00Z"));

    // The body's return value becomes the result of run, so a use case can hand its outcome out of
    // the transaction.
    const int result = store->unitOfWork()->run([&](MinimarketTransaction& tx) {
        writeSale(tx, product, sale);
        return 42;
    });

    EXPECT_EQ(result, 42);
    EXPECT_EQ(count(store, "sales"), 1);
    EXPECT_EQ(count(store, "sale_lines"), 1);
    EXPECT_EQ(count(store, "stock_movements"), 1);
    EXPECT_EQ(store->products()->getActiveById(product.id())->stockOnHand(), 7);
    // Raw columns are read instead of going through a repository, which pins the stored form: the
    // reason as text, the missing note as NULL.
    SQLite::Statement movement(
        store->connection(),
        "SELECT product_name_snapshot, reason, delta_normalized, stock_after_normalized, "
        "related_sale_id, note, occurred_at FROM stock_movements");
    ASSERT_TRUE(movement.executeStep());
    EXPECT_EQ(movement.getColumn(0).getString(), "Leche entera 1 L");
    EXPECT_EQ(movement.getColumn(1).getString(), "sale");
    EXPECT_EQ(movement.getColumn(2).getInt64(), -3);
    EXPECT_EQ(movement.getColumn(3).getInt64(), 7);
    EXPECT_EQ(movement.getColumn(4).getString(), sale.id().value().toStdString());
    EXPECT_TRUE(movement.isColumnNull(5));
    // The sale's time was given without a fraction; it is stored with three digits of
    // milliseconds.
    EXPECT_EQ(movement.getColumn(6).getString(), "2024-03-05T14:00:00.000Z");
}

TEST(UnitOfWork, FailingBodyLeavesNothingAndItsErrorReachesTheCallerUnchanged) {
    TempStore store;
    const Product product = store->products()->insert(makeProduct(QStringLiteral("Leche entera 1 L")));
    const Sale sale = makeSale({productLine(product, 3)}, instantAt("2024-03-05T14:00:00Z"));
    // The exception object is made beforehand so that the test holds a pointer to compare with the
    // one caught.
    const std::exception_ptr thrown = std::make_exception_ptr(BodyFailed());

    std::exception_ptr caught;
    try {
        store->unitOfWork()->run([&](MinimarketTransaction& tx) {
            writeSale(tx, product, sale);
            // The products table already has a row from outside the transaction, so the later
            // count of 1 shows that only this insert was undone.
            tx.products.insert(makeProduct(QStringLiteral("Pan amasado")));
            std::rethrow_exception(thrown);
        });
    } catch (...) {
        caught = std::current_exception();
    }

    // Two exception pointers are equal only when they refer to the same object, so wrapping or
    // copying the error on its way out would fail here.
    EXPECT_EQ(caught, thrown) << "the very exception object the body threw";
    EXPECT_EQ(errorText(caught), QStringLiteral("BodyFailed"));
    for (const char* table : {"sales", "sale_lines", "stock_movements"}) {
        EXPECT_EQ(count(store, table), 0) << table;
    }
    EXPECT_EQ(count(store, "products"), 1);
    // The body had set 7; the rollback brings back 10.
    EXPECT_EQ(store->products()->getActiveById(product.id())->stockOnHand(), 10);
}

TEST(UnitOfWork, StoreFailuresInsideTheBodyRollBackToo) {
    TempStore store;
    const Product product = store->products()->insert(makeProduct(QStringLiteral("Marraqueta")));
    const Sale sale = makeSale({productLine(product, 1)}, instantAt("2024-03-05T14:00:00Z"));
    // A well-formed id that belongs to no stored product.
    const ProductId unknown(QStringLiteral("0b7c5f0e-0000-4000-8000-000000000000"));

    try {
        store->unitOfWork()->run([&](MinimarketTransaction& tx) {
            writeSale(tx, product, sale);
            // The sale is already written when this throws, so the rollback has something to undo.
            tx.products.updateStock(unknown, 1);
        });
        FAIL() << "the body succeeded";
    } catch (const StateError& error) {
        EXPECT_EQ(error.what(), "Product stock update failed for " + unknown.value().toStdString());
    }
    EXPECT_EQ(count(store, "sales"), 0);

    // A line of 0 pesos passes the entity but not the schema: nothing of its sale remains.
    SaleLine free = SaleLine::product(ProductSaleLineFields{
        .id = IdGenerator().newUuid(),
        .productId = product.id(),
        .label = product.name(),
        .productCodeSnapshot = std::nullopt,
        .productTypeSnapshot = ProductType::standard,
        .stockUnitSnapshot = StockUnit::unit,
        .quantityNormalized = 1,
        .unitPricePesos = 0,
        .subtotalPesos = 0,
    });
    // The valid line beside the free one would show up in the sale_lines count if part of the sale
    // were kept.
    const Sale withFreeLine = makeSale({productLine(product, 1), free}, instantAt("2024-03-05T15:00:00Z"));
    try {
        store->unitOfWork()->run([&](MinimarketTransaction& tx) { tx.sales.insertSale(withFreeLine); });
        FAIL() << "a line of 0 was stored";
    } catch (const SQLite::Exception& error) {
        // The extended code tells a failed CHECK from other constraint failures, such as a broken
        // foreign key.
        EXPECT_EQ(error.getExtendedErrorCode(), SQLITE_CONSTRAINT_CHECK);
    }
    EXPECT_EQ(count(store, "sales"), 0);
    EXPECT_EQ(count(store, "sale_lines"), 0);

    // The store stays usable after the rollbacks.
    store->unitOfWork()->run([&](MinimarketTransaction& tx) { writeSale(tx, product, sale); });
    EXPECT_EQ(store->sales()->listRecent().size(), 1u);
}

// The sale itself is valid and goes in first; the movement then names a product that was never
// stored, and its refusal must take the sale away too.
TEST(UnitOfWork, StockMovementOfAnUnknownProductIsRefused) {
    TempStore store;
    const Product stored = store->products()->insert(makeProduct(QStringLiteral("Marraqueta")));
    const Product notStored = makeProduct(QStringLiteral("Hallulla"));
    const Sale sale = makeSale({productLine(stored, 1)}, instantAt("2024-03-05T14:00:00Z"));

    EXPECT_THROW(store->unitOfWork()->run([&](MinimarketTransaction& tx) {
        tx.sales.insertSale(sale);
        tx.stockMovements.insert(saleMovement(notStored, sale, -1, 0));
    }),
                 SQLite::Exception);
    EXPECT_EQ(count(store, "sales"), 0);
}

TEST(CategoryRepository, ListsByCharacterCodeAndLinksInOrder) {
    TempStore store;
    store->connection().exec("INSERT INTO categories (id, name, created_at) VALUES "
                             "('c1', 'abarrotes', 't'), ('c2', 'Bebidas', 't'), ('c3', 'Zumos', 't'),"
                             "('c4', 'aceites', 't')");
    std::vector<std::string> names;
    for (const Category& category : store->categories()->listAll()) {
        names.push_back(category.name().toStdString());
    }
    // Upper-case letters have lower codes than lower-case ones, so "Zumos" comes before
    // "abarrotes". Sorting without regard to case would put "Bebidas" third.
    EXPECT_EQ(names, (std::vector<std::string>{"Bebidas", "Zumos", "abarrotes", "aceites"}));

    const Product product = store->products()->insert(makeProduct(QStringLiteral("Agua mineral")));
    store->categories()->assignToProduct({QStringLiteral("c3"), QStringLiteral("c2")}, product.id());
    // Ordering by rowid gives the order of insertion, which must be that of the list passed in: c3
    // before c2.
    SQLite::Statement links(store->connection(), "SELECT category_id FROM product_categories ORDER BY rowid");
    std::vector<std::string> linked;
    while (links.executeStep()) {
        linked.push_back(links.getColumn(0).getString());
    }
    EXPECT_EQ(linked, (std::vector<std::string>{"c3", "c2"}));

    // A repeated category is an error and is not merged into one link.
    EXPECT_THROW(
        store->categories()->assignToProduct({QStringLiteral("c1"), QStringLiteral("c1")}, product.id()),
        SQLite::Exception);
    // No category c9 was inserted, so the link has nothing to point to.
    EXPECT_THROW(store->categories()->assignToProduct({QStringLiteral("c9")}, product.id()),
                 SQLite::Exception);
}

} // namespace
