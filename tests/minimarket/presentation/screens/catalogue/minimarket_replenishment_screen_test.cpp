/*
 * Drives the replenishment screen inside a shell window over a SQLite store: products are seeded
 * straight into the database, the screen is opened or refreshed, and the rows its list would show
 * are read back. One test fixes which products are listed, in what order and with what icon,
 * colour and text; the other fixes when the list changes and when it has to stay. Products must be
 * seeded before the opening or the refresh click that is meant to pick them up.
 */
#include "minimarket/presentation/screens/catalogue/minimarket_replenishment_screen.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "support/store_test_data.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Text in a hidden label counts as no message, so an empty result can also mean that the label
// still holds an old text that nobody sees.
QString bodyMessage(ShellFixture& shell) {
    auto* label = shell.find<QLabel>("messageLabel");
    return label->isVisible() ? label->text() : QString();
}

const QColor red(0xf4, 0x43, 0x36);
const QColor orange(0xff, 0x98, 0x00);

TEST(MinimarketReplenishmentScreen, ListsCandidatesMostUrgentFirstWithTheirLabels) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    SqliteMinimarketDatabase& store = shell.store();
    // Weighed stock is held in thousandths: 750 is shown as 0,750 kg and 1000 as 1,000 kg.
    seedProduct(store, ProductSeed("Queso").type(ProductType::weighed).stock(750).threshold(1000));
    seedProduct(store, ProductSeed("Leche").stock(5).threshold(5));
    // One unit above the threshold (6 against 5) keeps Yogur off the list, while Leche at exactly
    // 5 of 5 is on it.
    seedProduct(store, ProductSeed("Yogur").stock(6).threshold(5));
    seedProduct(store, ProductSeed("Banana").stock(0).threshold(5));
    seedProduct(store, ProductSeed("arroz").stock(0).threshold(0));
    // Zero stock without a threshold is not listed, unlike arroz, whose threshold is an explicit
    // 0. Negative stock is listed even without one, as Carbón shows.
    seedProduct(store, ProductSeed("Fideos").stock(0));
    seedProduct(store, ProductSeed("Carbón").stock(-2));
    seedProduct(store, ProductSeed("Bolsa"));
    seedProduct(store, ProductSeed("Archivado").stock(0).threshold(5).archived());
    openScreen<MinimarketReplenishmentScreen>(shell);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Productos por reponer");

    struct Shown {
        std::string_view icon;
        QColor color;
        QString title;
        QString subtitle;
    };
    // Negative stock comes first, then none, then low. Within a group the order agrees with names
    // compared without regard to case: a plain character comparison would put Banana before arroz.
    const Shown expected[] = {
        {"inventory_2", red, "Carbón", "Stock negativo · Stock: -2 un. · Umbral: Sin umbral"},
        {"inventory_2", red, "arroz", "Sin stock · Stock: 0 un. · Umbral: 0 un."},
        {"inventory_2", red, "Banana", "Sin stock · Stock: 0 un. · Umbral: 5 un."},
        {"inventory_2", orange, "Leche", "Stock bajo · Stock: 5 un. · Umbral: 5 un."},
        {"scale", orange, "Queso", "Stock bajo · Stock: 0,750 kg · Umbral: 1,000 kg"},
    };
    const std::vector<ProductRow> rows = shownRows(shell.find<QListView>("candidateList"));
    // Has to be fatal: the loop below uses one index for both arrays and would run past the
    // shorter one.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(rows[i].icon, expected[i].icon);
        EXPECT_EQ(rows[i].iconColor, expected[i].color);
        EXPECT_EQ(rows[i].title, expected[i].title);
        EXPECT_EQ(rows[i].subtitle, expected[i].subtitle);
        EXPECT_TRUE(rows[i].trailing.isEmpty());
    }
}

TEST(MinimarketReplenishmentScreen, RefreshFollowsTheStoreAndAFailedLoadKeepsTheList) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    openScreen<MinimarketReplenishmentScreen>(shell);
    EXPECT_EQ(bodyMessage(shell), "No hay productos por reponer.");

    seedProduct(shell.store(), ProductSeed("Leche").stock(2).threshold(5));
    shell.find<QToolButton>("refreshButton")->click();
    EXPECT_EQ(bodyMessage(shell), QString());
    EXPECT_EQ(shownTitles(shell.find<QListView>("candidateList")), std::vector<QString>{"Leche"});

    execSql(shell.store(), "ALTER TABLE categories RENAME TO old_categories");
    // Arroz goes in while the products table still has its name. With 0 against a threshold of 1
    // it would qualify, so a list that still holds just Leche shows that the refresh brought in
    // nothing.
    seedProduct(shell.store(), ProductSeed("Arroz").stock(0).threshold(1));
    execSql(shell.store(), "ALTER TABLE products RENAME TO old_products");
    shell.find<QToolButton>("refreshButton")->click();
    EXPECT_EQ(bodyMessage(shell), QString());
    EXPECT_EQ(shownTitles(shell.find<QListView>("candidateList")), std::vector<QString>{"Leche"});
}

} // namespace
