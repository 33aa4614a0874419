/*
 * Archives and restores products on a temporary SQLite store and checks what returns with them.
 * Restoring brings back stock, threshold and categories, and also the code unless an active
 * product has taken it meanwhile. In that case the holder keeps the code and the result names it.
 */
#include "minimarket/application/use_cases/archive_product.h"
#include "minimarket/application/use_cases/restore_product.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

class RestoreProductTest : public ::testing::Test {
protected:
    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    ArchiveProduct archiveProduct{db.unitOfWork(), Clock()};
    RestoreProduct restoreProduct{db.unitOfWork(), Clock()};
};

TEST_F(RestoreProductTest, AnArchivedProductComesBackWithItsCodeStockAndCategories) {
    const QString dairy = seedCategory(db, "Lácteos");
    // Stock of 12 is well above the threshold of 3, which is why the restored product must not
    // show up as a replenishment candidate below.
    const Product milk = seedProduct(db, ProductSeed("Leche").code("780").stock(12).threshold(3));
    db.categories()->assignToProduct({dairy}, milk.id());
    archiveProduct.call(milk.id());
    ASSERT_EQ(db.products()->listArchived().size(), 1u);
    EXPECT_TRUE(db.products()->listActive().empty());

    const RestoredProduct restored = restoreProduct.call(milk.id());

    // Empty because nobody took the code while the product was archived.
    EXPECT_FALSE(restored.codeHolder);
    const std::optional<Product> found = db.products()->findActiveByCode(ProductCode("780"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), milk.id());
    EXPECT_EQ(found->stockOnHand(), 12);
    EXPECT_EQ(found->stockThreshold(), 3);
    EXPECT_EQ(db.products()->listActive().size(), 1u);
    EXPECT_TRUE(db.products()->listArchived().empty());
    EXPECT_EQ(db.products()->listReplenishmentCandidates().size(), 0u);
    EXPECT_EQ(db.categories()->listIdsForProduct(milk.id()), std::vector<QString>{dairy});
    // Back in the catalogue, it is no archived product to restore.
    EXPECT_THROW(restoreProduct.call(milk.id()), ProductNotFoundForChangeException);
}

TEST_F(RestoreProductTest, ACodeTakenMeanwhileStaysWithItsHolderAndTheRestoredProductIsToldWhichOne) {
    const Product old = seedProduct(db, ProductSeed("Leche vieja").code("780"));
    // Archiving has to come first: it frees the code, so that the next product can be seeded with
    // the same one.
    archiveProduct.call(old.id());
    const Product holder = seedProduct(db, ProductSeed("Leche nueva").code("780"));

    const RestoredProduct restored = restoreProduct.call(old.id());

    ASSERT_TRUE(restored.codeHolder);
    EXPECT_EQ(restored.codeHolder->id(), holder.id());
    EXPECT_EQ(restored.product.code(), std::nullopt);
    // The code is dropped in the store too, not just in the returned product; otherwise two active
    // products would answer to the same code.
    EXPECT_EQ(db.products()->getActiveById(old.id())->code(), std::nullopt);
    EXPECT_EQ(db.products()->findActiveByCode(ProductCode("780"))->id(), holder.id());
    EXPECT_EQ(db.products()->listActive().size(), 2u);
}

} // namespace
