/*
 * Checks creating, renaming and removing categories, each through its own use case on one shared
 * store. Names are compared after trimming and without regard to case or accents, and a category
 * that still has products cannot be removed. After the changes, the remaining names are reread to
 * confirm what was stored.
 */
#include "minimarket/application/use_cases/category_changes.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <gtest/gtest.h>

namespace {

class CategoryChangesTest : public ::testing::Test {
protected:
    // Keeps the order of listAll(), so comparisons check the listing order as well as the names.
    std::vector<QString> names() {
        std::vector<QString> all;
        for (const Category& category : db.categories()->listAll()) {
            all.push_back(category.name());
        }
        return all;
    }

    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    CreateCategory createCategory{db.unitOfWork(), IdGenerator(), Clock()};
    RenameCategory renameCategory{db.unitOfWork()};
    RemoveCategory removeCategory{db.unitOfWork()};
};

TEST_F(CategoryChangesTest, NamesAreTrimmedAndUniqueWithoutRegardToCaseOrAccents) {
    const Category dairy = createCategory.call("  Lácteos ");
    EXPECT_EQ(dairy.name(), "Lácteos");
    for (const char* same : {"Lácteos", "lacteos", "LÁCTEOS", " LACTEOS "}) {
        SCOPED_TRACE(same);
        try {
            createCategory.call(QString::fromUtf8(same));
            ADD_FAILURE() << "taken name accepted";
        } catch (const DuplicateCategoryNameException& error) {
            // The exception carries the stored spelling, not the one just typed.
            EXPECT_EQ(error.existing(), "Lácteos");
        }
    }
    const Category drinks = createCategory.call("Bebidas");
    EXPECT_THROW(renameCategory.call(drinks.id(), "lácteos"), DuplicateCategoryNameException);
    // Its own name in other letters is no clash.
    renameCategory.call(dairy.id(), "LÁCTEOS y huevos");
    // Bebidas was created second but is listed first, so the order is not that of creation.
    EXPECT_EQ(names(), (std::vector<QString>{"Bebidas", "LÁCTEOS y huevos"}));
    EXPECT_THROW(createCategory.call("   "), InvalidArgument);
    EXPECT_THROW(renameCategory.call("no-such-id", "Pan"), CategoryNotFoundException);
}

TEST_F(CategoryChangesTest, OnlyACategoryWithoutProductsIsRemovedAndTheRefusalCountsThem) {
    const Category dairy = createCategory.call("Lácteos");
    const Category spare = createCategory.call("Sin uso");
    const Product milk = seedProduct(db, ProductSeed("Leche"));
    // The archived product still counts as using the category, which makes the expected total 2
    // and not 1.
    const Product cheese = seedProduct(db, ProductSeed("Queso").archived());
    db.categories()->assignToProduct({dairy.id()}, milk.id());
    db.categories()->assignToProduct({dairy.id()}, cheese.id());

    try {
        removeCategory.call(dairy.id());
        ADD_FAILURE() << "category in use removed";
    } catch (const CategoryInUseException& error) {
        EXPECT_EQ(error.products(), 2);
    }
    removeCategory.call(spare.id());
    EXPECT_EQ(names(), std::vector<QString>{"Lácteos"});
    // Removing the same category again reports it as not found instead of passing silently.
    EXPECT_THROW(removeCategory.call(spare.id()), CategoryNotFoundException);
}

} // namespace
