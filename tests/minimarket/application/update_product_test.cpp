/*
 * Runs the update and archive use cases against a SQLite store and reads the outcome back from
 * that store instead of trusting the returned product alone. Each test starts from one seeded
 * product, copies it into an input that asks for no change, edits a few fields and calls the use
 * case. Refused calls are followed by reads showing that the stored row kept its values. Stock
 * movements are checked as well, because switching stock tracking on may write one while an
 * ordinary edit must not.
 */
#include "minimarket/application/use_cases/archive_product.h"
#include "minimarket/application/use_cases/update_product.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds this fixture anew for each test, so products, codes and movements from one
// test can't affect the counts in another. The members depend on their order: the store must exist
// before the reference into it, and both before the use cases and the seeded product.
class UpdateProductTest : public ::testing::Test {
protected:
    // What the form sends when nothing was changed.
    UpdateProductInput unchanged(const Product& product) {
        // The empty optionals for stockTracking and countedStock ask for no switch of tracking: a
        // tracked product stays tracked. The categories aren't read from the store, so a test that
        // cares about links has to fill categoryIds itself.
        return {.productId = product.id(),
                .name = product.name(),
                .code = product.code() ? std::optional<QString>(product.code()->value()) : std::nullopt,
                .salePricePesos = product.salePrice().pesos,
                .stockThreshold = product.stockThreshold(),
                .categoryIds = {},
                .stockTracking = std::nullopt,
                .countedStock = std::nullopt};
    }

    // Reads the links from the store, as Product doesn't supply them here. The result is an
    // ordered list, so comparisons with it check the order too.
    std::vector<QString> linkedCategories(const Product& product) {
        return db.categories()->listIdsForProduct(product.id());
    }

    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    UpdateProduct updateProduct{db.unitOfWork(), IdGenerator(), Clock()};
    ArchiveProduct archiveProduct{db.unitOfWork(), Clock()};
    // A copy from the time of seeding: later updates don't reach it. Tests reload by id to see the
    // present state and use this copy for the old values.
    Product cheese = seedProduct(
        db,
        ProductSeed("Queso").type(ProductType::weighed).price(8990).stock(1500).threshold(500).code("QG"));
};

TEST_F(UpdateProductTest, ChangesNamePriceCodeThresholdAndCategoriesButNotWhatTheStockIsCountedIn) {
    const QString dairy = seedCategory(db, "Lácteos");
    const QString deli = seedCategory(db, "Fiambrería");
    // Linking one category beforehand makes the update deal with an existing link as well as a new
    // one.
    db.categories()->assignToProduct({dairy}, cheese.id());
    UpdateProductInput input = unchanged(cheese);
    input.name = "  Queso gauda  ";
    input.code = "  QG-2 ";
    input.salePricePesos = 9490;
    input.stockThreshold = 750;
    input.categoryIds = {deli, dairy};

    const Product changed = updateProduct.call(input);

    const Product stored = *db.products()->getActiveById(cheese.id());
    // Product itself keeps outer blanks in a name, so they have to be removed on the way through
    // the update. The code loses its blanks too.
    EXPECT_EQ(stored.name(), "Queso gauda");
    EXPECT_EQ(stored.code()->value(), "QG-2");
    EXPECT_EQ(stored.salePrice().pesos, 9490);
    EXPECT_EQ(stored.stockThreshold(), 750);
    EXPECT_EQ(stored.type(), ProductType::weighed);
    EXPECT_EQ(stored.stockUnit(), StockUnit::gram);
    EXPECT_TRUE(stored.stockTracking());
    EXPECT_EQ(stored.stockOnHand(), 1500);
    EXPECT_EQ(stored.createdAt(), cheese.createdAt());
    // Strictly later: an update that left the time of change alone would fail here, while
    // createdAt above must stay equal.
    EXPECT_GT(stored.updatedAt(), cheese.updatedAt());
    EXPECT_EQ(changed.updatedAt(), stored.updatedAt());
    EXPECT_EQ(linkedCategories(cheese), (std::vector<QString>{deli, dairy}));
    EXPECT_FALSE(db.products()->findActiveByCode(ProductCode("QG")));
    // The stock stayed at 1500, so there is no difference for a movement to record.
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);
}

TEST_F(UpdateProductTest, CodesAreCheckedAgainstOtherActiveProductsOnly) {
    seedProduct(db, ProductSeed("Leche").code("LE"));
    seedProduct(db, ProductSeed("Leche vieja").code("OLD").archived());
    // One attempt to give the seeded product a code. An empty refused means the call must succeed;
    // stored is the code expected afterwards, which for a refusal is the one it had before.
    struct Case {
        std::optional<QString> code;
        std::optional<QString> refused; // the duplicate code reported, if any
        std::optional<QString> stored;
    };
    const Case cases[] = {
        {"QG", std::nullopt, "QG"},   // its own code
        {" QG ", std::nullopt, "QG"}, // its own code, typed with blanks
        {"LE", "LE", "QG"},           // another active product's
        {"le", std::nullopt, "le"},   // codes are case-sensitive
        {"OLD", std::nullopt, "OLD"}, // an archived product's
        {"   ", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // Both outcomes are checked in either direction. A refusal that fails to come trips the check
    // after the call, and an unexpected one compares its code with "(accepted)", which no row uses
    // as a code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.value_or("(none)").toStdString());
        UpdateProductInput input = unchanged(*db.products()->getActiveById(cheese.id()));
        input.code = c.code;
        try {
            updateProduct.call(input);
            EXPECT_FALSE(c.refused);
        } catch (const DuplicateProductCodeException& error) {
            EXPECT_EQ(error.code(), c.refused.value_or("(accepted)"));
        }
        const Product stored = *db.products()->getActiveById(cheese.id());
        EXPECT_EQ(stored.code() ? std::optional<QString>(stored.code()->value()) : std::nullopt, c.stored);
        // Put the code back for the next case.
        input.code = "QG";
        // A refused row expects to find QG still stored, so each row has to start from it. Without
        // this, the result of a row would depend on the one above it.
        updateProduct.call(input);
    }
}

// Each step leaves two faults in the input, or just the last one, and the error tells which check
// ran first: duplicate code, then name, then threshold. The earlier fault is then mended to let
// the next one show.
TEST_F(UpdateProductTest, ChecksInTheOrderOfCreating) {
    seedProduct(db, ProductSeed("Leche").code("LE"));
    UpdateProductInput input = unchanged(cheese);
    input.name = "   ";
    input.code = "LE";
    // The duplicate code is reported before the missing name.
    EXPECT_THROW(updateProduct.call(input), DuplicateProductCodeException);
    input.code = std::nullopt;
    input.stockThreshold = -1;
    try {
        // Both the blank name and the threshold of -1 are present; the message proves that the
        // name is looked at first.
        updateProduct.call(input);
        ADD_FAILURE() << "blank name accepted";
    } catch (const InvalidArgument& error) {
        EXPECT_STREQ(error.what(), "Product name is required");
    }
    input.name = "Queso";
    try {
        updateProduct.call(input);
        ADD_FAILURE() << "negative threshold accepted";
    } catch (const InvalidArgument& error) {
        EXPECT_STREQ(error.what(), "Stock threshold cannot be negative");
    }
    // A negative price is refused by the store, as on creating.
    input.stockThreshold = std::nullopt;
    // With the name and threshold now valid, the price is the only fault left, and the exception
    // comes from SQLite instead of the domain.
    input.salePricePesos = -1;
    EXPECT_THROW(updateProduct.call(input), SQLite::Exception);
    EXPECT_EQ(db.products()->getActiveById(cheese.id())->salePrice().pesos, 8990);
    // The refused input also had no code, so finding QG here shows that the code wasn't removed
    // ahead of the failing price.
    EXPECT_EQ(db.products()->getActiveById(cheese.id())->code()->value(), "QG");
}

// Product refuses a threshold without tracking, so the update must drop the 5 before building one.
// The caller gets no error, just a product with no threshold.
TEST_F(UpdateProductTest, AThresholdIsDroppedForAProductWithoutStockTracking) {
    const Product bag = seedProduct(db, ProductSeed("Bolsa").price(50));
    UpdateProductInput input = unchanged(bag);
    input.stockThreshold = 5;

    EXPECT_EQ(updateProduct.call(input).stockThreshold(), std::nullopt);
    EXPECT_EQ(db.products()->getActiveById(bag.id())->stockThreshold(), std::nullopt);
}

TEST_F(UpdateProductTest, TrackingTurnedOnStoresTheCountedStockAsACorrectionInTheSameChange) {
    const Product bag = seedProduct(db, ProductSeed("Bolsa").price(50));
    UpdateProductInput input = unchanged(bag);
    input.stockTracking = true;
    input.stockThreshold = 10;
    // Without a count, nothing changes at all.
    EXPECT_THROW(updateProduct.call(input), StockTrackingChangeException);
    // Product accepts negative stock, so this refusal has to come from the update's own check of
    // the count.
    input.countedStock = -1;
    EXPECT_THROW(updateProduct.call(input), StockTrackingChangeException);
    EXPECT_FALSE(db.products()->getActiveById(bag.id())->stockTracking());

    input.countedStock = 40;
    input.salePricePesos = 60;
    // The price goes from 50 to 60 in the same call, showing that an ordinary edit and the switch
    // of tracking are stored together.
    const Product changed = updateProduct.call(input);

    const Product stored = *db.products()->getActiveById(bag.id());
    EXPECT_TRUE(stored.stockTracking());
    EXPECT_EQ(stored.stockOnHand(), 40);
    EXPECT_EQ(stored.stockThreshold(), 10);
    EXPECT_EQ(stored.salePrice().pesos, 60);
    EXPECT_EQ(changed.stockOnHand(), 40);
    const std::vector<MovementRow> movements = storedMovements(db);
    // An ASSERT, since the lines below index the first movement and must not run on an empty list.
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].productId, bag.id().value());
    EXPECT_EQ(movements[0].reason, "correction");
    // There was no stock figure before, so the whole count of 40 is the delta, and the stock after
    // it is 40 too.
    EXPECT_EQ(movements[0].delta, 40);
    EXPECT_EQ(movements[0].stockAfter, 40);
    EXPECT_EQ(db.products()->listActive().size(), 2u);
}

TEST_F(UpdateProductTest, TrackingTurnedOffOnlyAtZeroStockAndOnlyAllTogether) {
    UpdateProductInput input = unchanged(cheese);
    input.stockTracking = false;
    input.name = "Queso mantecoso";
    // The 1500 grams on hand block the switch, and the new name sent along with it must be refused
    // as well.
    EXPECT_THROW(updateProduct.call(input), StockTrackingChangeException);
    EXPECT_EQ(db.products()->getActiveById(cheese.id())->name(), "Queso");
    EXPECT_EQ(storedStock(db, cheese.id()), 1500);

    const Product empty = seedProduct(db, ProductSeed("Vacío").stock(0).threshold(2));
    // The input still carries the threshold of 2, yet the product ends up without one once
    // tracking is off.
    input = unchanged(empty);
    input.stockTracking = false;
    updateProduct.call(input);
    const Product stored = *db.products()->getActiveById(empty.id());
    EXPECT_FALSE(stored.stockTracking());
    EXPECT_EQ(stored.stockOnHand(), std::nullopt);
    EXPECT_EQ(stored.stockThreshold(), std::nullopt);
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);

    // Turned on again at a count of 0: tracked, and no movement of nothing.
    input.stockTracking = true;
    input.countedStock = 0;
    updateProduct.call(input);
    EXPECT_EQ(storedStock(db, empty.id()), 0);
    // StockMovement refuses a delta of zero, so a count of 0 has to skip the movement instead of
    // writing one.
    EXPECT_EQ(rowCount(db, "stock_movements"), 0);
}

TEST_F(UpdateProductTest, ArchivingWithdrawsTheProductAndFreesItsCode) {
    seedProduct(db, ProductSeed("Otro").stock(0).threshold(3));
    const Product low = seedProduct(db, ProductSeed("Bajo").stock(1).threshold(3).code("B1"));
    // The two are Otro, with 0 against a threshold of 3, and Bajo, with 1 against 3. The cheese
    // has 1500 against 500 and isn't listed.
    ASSERT_EQ(db.products()->listReplenishmentCandidates().size(), 2u);

    archiveProduct.call(low.id());

    EXPECT_FALSE(db.products()->getActiveById(low.id()));
    EXPECT_FALSE(db.products()->findActiveByCode(ProductCode("B1")));
    // The cheese and Otro remain.
    EXPECT_EQ(db.products()->listActive().size(), 2u);
    EXPECT_EQ(db.products()->listReplenishmentCandidates().size(), 1u);
    // The lookups for active products no longer return the row, so it is read with plain SQL.
    // Bound parameters count from 1 and columns from 0.
    SQLite::Statement read(db.connection(), "SELECT archived_at, updated_at FROM products WHERE id = ?");
    read.bind(1, low.id().value().toStdString());
    ASSERT_TRUE(read.executeStep());
    EXPECT_FALSE(read.getColumn(0).isNull());
    // Archiving must write the same instant to both columns; two separate readings of the clock
    // could differ.
    EXPECT_EQ(read.getColumn(0).getString(), read.getColumn(1).getString());
    // Its code may be given to another product, and it can be neither archived nor changed again.
    EXPECT_NO_THROW(seedProduct(db, ProductSeed("Nuevo").code("B1")));
    EXPECT_THROW(archiveProduct.call(low.id()), ProductNotFoundForChangeException);
    // The input comes from the copy taken before archiving, like a form that was still open at the
    // time.
    EXPECT_THROW(updateProduct.call(unchanged(low)), ProductNotFoundForChangeException);
}

} // namespace
