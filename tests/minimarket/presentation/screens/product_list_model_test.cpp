#include "minimarket/presentation/screens/product_list_model.h"
#include "support/store_test_data.h"

#include <gtest/gtest.h>

namespace {

QStringList visibleNames(const ProductListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.productAt(row).name();
    }
    return names;
}

} // namespace

// A reload keeps the search keys of products whose name and code did not change; a renamed or recoded
// product must be found by its new text and no longer by the old one.
TEST(ProductListModel, AReloadSearchesTheNewNamesAndCodes) {
    ProductListModel model;
    model.setProducts({ProductSeed(QStringLiteral("Plátano")).code(QStringLiteral("111")).build(),
                       ProductSeed(QStringLiteral("Limón")).build()});
    model.setQuery(QStringLiteral("platano"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Plátano")});

    model.setProducts({ProductSeed(QStringLiteral("Manzana")).code(QStringLiteral("222")).build(),
                       ProductSeed(QStringLiteral("Limón")).stock(4).build()});
    EXPECT_TRUE(visibleNames(model).isEmpty());
    model.setQuery(QStringLiteral("222"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Manzana")});
    model.setQuery(QStringLiteral("111"));
    EXPECT_TRUE(visibleNames(model).isEmpty());
    model.setQuery(QStringLiteral("limon"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Limón")});

    // Fewer products than before, then more.
    model.setProducts({ProductSeed(QStringLiteral("Limón")).build()});
    model.setQuery(QString());
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Limón")});
    model.setProducts(
        {ProductSeed(QStringLiteral("Limón")).build(), ProductSeed(QStringLiteral("Pera")).build()});
    model.setQuery(QStringLiteral("pera"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Pera")});
}
