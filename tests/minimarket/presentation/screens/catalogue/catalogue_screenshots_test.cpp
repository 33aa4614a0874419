// Not a test: takes the screenshots of the catalogue screens in docs/screenshots/ from a real window.
// Run through scripts/screenshot, which starts it under Xvfb with the folder in BRENLO_SCREENSHOT_DIR.

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_form_screen.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/minimarket_replenishment_screen.h"
#include "minimarket/presentation/screens/catalogue/stock_adjustment_dialog.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "minimarket/presentation/screens/settings/scale_labels_page.h"
#include "support/store_test_data.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The tests check that the folder variable is set before they get here. QPixmap takes the image
// format from the suffix of the file name.
void save(const QPixmap& shot, const QString& fileName) {
    const QString path =
        QDir(QString::fromLocal8Bit(std::getenv("BRENLO_SCREENSHOT_DIR"))).filePath(fileName);
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

// The window as it is on the screen, with the pointer out of the way so that no row shows its hover.
void saveWindow(ShellFixture& shell, const QString& fileName) {
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    // The picture is read from the screen, not drawn by the widgets, so the wait gives the window
    // time to be painted and an old hover time to go.
    QTest::qWait(400);
    const QRect frame = shell.window->frameGeometry();
    save(QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()),
         fileName);
}

// A mix that gives the lists something to tell apart: stock above its threshold, below it (3 of
// 6), at zero, below zero, and products with no stock given. Weighed products count in grams, so
// 750 is 0.75 kg against a threshold of 1 kg.
void seedShop(SqliteMinimarketDatabase& store) {
    seedProduct(store,
                ProductSeed("Aceite maravilla 1 L").price(2490).stock(18).threshold(5).code("7801234000011"));
    seedProduct(store,
                ProductSeed("Arroz grado 2 1 kg").price(1590).stock(0).threshold(4).code("7801234000028"));
    seedProduct(store, ProductSeed("Bolsa reutilizable").price(150));
    seedProduct(store, ProductSeed("Coca-Cola 1.5 L").price(1990).stock(-2).code("7801610001196"));
    seedProduct(
        store,
        ProductSeed("Jamón de pavo").type(ProductType::weighed).price(8990).stock(750).threshold(1000));
    seedProduct(store,
                ProductSeed("Leche entera 1 L").price(1090).stock(3).threshold(6).code("7802900000017"));
    seedProduct(store, ProductSeed("Palta Hass")
                           .type(ProductType::weighed)
                           .price(5990)
                           .stock(4250)
                           .threshold(2000)
                           .code("4046"));
    seedProduct(store, ProductSeed("Pan amasado").price(250));
    seedProduct(
        store, ProductSeed("Queso gauda").type(ProductType::weighed).price(11990).stock(1500).threshold(500));
}

// The DISABLED_ prefix keeps GoogleTest from running this unless disabled tests are asked for.
// Each block has its own shell, destroyed at the closing brace, so one window is gone before the
// next is captured.
TEST(CatalogueScreenshots, DISABLED_WriteScreenshots) {
    ASSERT_NE(std::getenv("BRENLO_SCREENSHOT_DIR"), nullptr);
    {
        ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 860));
        openScreen<MinimarketProductFormScreen>(shell);
        // Kilo is chosen first because 1,5 is a valid quantity in kilograms but not in units.
        QTest::mouseClick(shell.find<QPushButton>("kiloSegment"), Qt::LeftButton);
        ShellFixture::type(shell.find<QLineEdit>("nameField"), QStringLiteral("Queso gauda"));
        ShellFixture::type(shell.find<QLineEdit>("priceField"), QStringLiteral("11990"));
        ShellFixture::type(shell.find<QLineEdit>("initialStockField"), QStringLiteral("1,5"));
        // Picks by the first letter, so the picture can show a chosen category without depending
        // on the order of the chips.
        const QList<QPushButton*> chips = shell.find<QWidget>("categoryChips")->findChildren<QPushButton*>();
        for (QPushButton* chip : chips) {
            if (chip->text().startsWith(QStringLiteral("L"))) {
                QTest::mouseClick(chip, Qt::LeftButton);
            }
        }
        saveWindow(shell, QStringLiteral("product_form.png"));
    }
    {
        ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 700));
        seedShop(shell.store());
        openScreen<MinimarketProductListScreen>(shell);
        saveWindow(shell, QStringLiteral("product_list.png"));

        QListView* view = shell.find<QListView>("productList");
        // Index 4 is the fifth row. In the order seeded above that is Jamón de pavo, a weighed
        // product, for which a change of -0,25 makes sense as kilograms.
        const QModelIndex index = view->model()->index(4, 0);
        // The button at the end of a row is not a widget but an area known to the delegate. The
        // click therefore goes to the viewport, at the centre of the rectangle the delegate gives
        // for that row.
        auto* delegate = qobject_cast<ProductRowDelegate*>(view->itemDelegate());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          delegate->trailingRect(view->visualRect(index), index).center());
        auto* menu = shell.find<QMenu>("productActionsMenu");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
        auto* dialog = shell.find<StockAdjustmentDialog>("stockAdjustmentDialog");
        ShellFixture::type(dialog->findChild<QLineEdit*>("changeField"), QStringLiteral("-0,25"));
        // The dialog by itself: Xvfb has no window manager to frame it over the list.
        QTest::qWait(400);
        save(dialog->grab(), QStringLiteral("stock_adjustment.png"));
        // Closes the dialog without applying the change, before the shell goes out of scope.
        dialog->reject();
    }
    {
        ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 600));
        seedShop(shell.store());
        openScreen<MinimarketReplenishmentScreen>(shell);
        saveWindow(shell, QStringLiteral("replenishment.png"));
    }
}

TEST(CatalogueScreenshots, DISABLED_EditForm) {
    ASSERT_NE(std::getenv("BRENLO_SCREENSHOT_DIR"), nullptr);
    ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 860));
    seedShop(shell.store());
    // The dereference relies on seedShop having given a product this code, so the two must be
    // changed together.
    Product avocado = *shell.store().products()->findActiveByCode(ProductCode("4046"));
    const auto& categories = shell.registry->get<MinimarketProductController>().categories();
    for (const Category& category : categories) {
        if (category.name() == QStringLiteral("Verduras y frutas")) {
            // The category is linked before the form is built, so the form can show it as already
            // chosen.
            shell.store().categories()->assignToProduct({category.id()}, avocado.id());
        }
    }
    auto* form = new MinimarketProductFormScreen(shell.window->shell(), avocado);
    shell.navigator().push(form);
    QTest::qWait(30);
    // The price goes from 5990 to 6490 and is not saved, so the picture shows an edit in progress.
    retype(shell.find<QLineEdit>("priceField"), QStringLiteral("6490"));
    saveWindow(shell, QStringLiteral("product_edit_form.png"));
}

TEST(CatalogueScreenshots, DISABLED_ScaleLabels) {
    ASSERT_NE(std::getenv("BRENLO_SCREENSHOT_DIR"), nullptr);
    // Declared before the shell so that the directory outlives it. The path is set before the
    // shell is created because QSettings::setPath has no effect on settings objects that already
    // exist.
    QTemporaryDir preferences;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 760));
    shell.navigator().push(new ScaleLabelsPage(shell.window->shell()));
    QTest::qWait(30);
    retype(shell.find<QLineEdit>("exampleField"), QStringLiteral("2004046007502"));
    saveWindow(shell, QStringLiteral("scale_labels.png"));
}

} // namespace
