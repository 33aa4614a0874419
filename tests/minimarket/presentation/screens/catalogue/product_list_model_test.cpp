#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "support/store_test_data.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

QStringList visibleNames(const ProductListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.productAt(row).name();
    }
    return names;
}

Product changed(const Product& product, const std::function<void(ProductFields&)>& change) {
    ProductFields fields = product.fields();
    change(fields);
    return Product(fields);
}

} // namespace

// A reload keeps the search keys of products whose name and code did not change; a renamed or recoded
// product must be found by its new text and no longer by the old one.
TEST(ProductListModel, AReloadSearchesTheNewNamesAndCodes) {
    ProductListModel model;
    model.setProducts(ProductList({ProductSeed(QStringLiteral("Plátano")).code(QStringLiteral("111")).build(),
                                   ProductSeed(QStringLiteral("Limón")).build()}));
    model.setQuery(QStringLiteral("platano"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Plátano")});

    model.setProducts(ProductList({ProductSeed(QStringLiteral("Manzana")).code(QStringLiteral("222")).build(),
                                   ProductSeed(QStringLiteral("Limón")).stock(4).build()}));
    EXPECT_TRUE(visibleNames(model).isEmpty());
    model.setQuery(QStringLiteral("222"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Manzana")});
    model.setQuery(QStringLiteral("111"));
    EXPECT_TRUE(visibleNames(model).isEmpty());
    model.setQuery(QStringLiteral("limon"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Limón")});

    // Fewer products than before, then more.
    model.setProducts(ProductList({ProductSeed(QStringLiteral("Limón")).build()}));
    model.setQuery(QString());
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Limón")});
    model.setProducts(ProductList(
        {ProductSeed(QStringLiteral("Limón")).build(), ProductSeed(QStringLiteral("Pera")).build()}));
    model.setQuery(QStringLiteral("pera"));
    EXPECT_EQ(visibleNames(model), QStringList{QStringLiteral("Pera")});
}

// New stock after a sale repaints the rows it shows, keeping the filter and the rows as they were; a
// change of name is filtered again.
TEST(ProductListModel, ANewStockOnlyRepaintsTheRows) {
    const ProductList shown({ProductSeed(QStringLiteral("Pan")).stock(5).build(),
                             ProductSeed(QStringLiteral("Palta")).stock(2).build(),
                             ProductSeed(QStringLiteral("Leche")).stock(9).build()});
    ProductListModel model;
    model.setProducts(shown);
    model.setQuery(QStringLiteral("pa"));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy repaints(&model, &QAbstractItemModel::dataChanged);

    model.setProducts(
        shown.withReplaced({{1, changed(shown[1], [](ProductFields& f) { f.stockOnHand = 1; })}}));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(repaints.count(), 1);
    EXPECT_EQ(visibleNames(model), (QStringList{QStringLiteral("Pan"), QStringLiteral("Palta")}));
    EXPECT_EQ(model.productAt(1).stockOnHand(), 1);

    model.setProducts(shown.withReplaced(
        {{2, changed(shown[2], [](ProductFields& f) { f.name = QStringLiteral("Papas"); })}}));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(visibleNames(model),
              (QStringList{QStringLiteral("Pan"), QStringLiteral("Palta"), QStringLiteral("Papas")}));
}
