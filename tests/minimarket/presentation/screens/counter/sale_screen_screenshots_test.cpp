// Pictures of the counter for the documentation, taken from the program's real window. Disabled: run
// through `scripts/screenshot <build dir> 'SaleScreenScreenshots.*'`, which starts it under Xvfb with the
// folder in BRENLO_SCREENSHOT_DIR.

#include "app/brenlovan_app.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "shell/navigator.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Grabs the window's pixels from the screen and writes them in the format given by the path's
// extension. A failed ASSERT here leaves only this function, so the test goes on to its next
// picture.
void save(ShellFixture& shell, const QString& path) {
    QTest::qWait(400); // the frame after the last change, and any notice gone
    QScreen* screen = shell.window->screen();
    const QPixmap picture = screen->grabWindow(shell.window->winId());
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

// Takes three pictures of one window in turn, so each starts from the state the previous one left:
// cash with an amount received, the same cart paid by card, then cash again at the smallest size.
TEST(SaleScreenScreenshots, DISABLED_CashAndCard) {
    const QString folder = qEnvironmentVariable("BRENLO_SCREENSHOT_DIR");
    // An unset variable and an empty one both read as an empty string. The offscreen platform is
    // refused because grabWindow() needs a real display to read from.
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "set BRENLO_SCREENSHOT_DIR and run under a display";
    }
    // mkpath() creates missing parent folders and also succeeds when the folder already exists.
    ASSERT_TRUE(QDir().mkpath(folder));

    ShellFixture shell(ShellFixture::Store::onboarded, QSize(1100, 760));
    SqliteMinimarketDatabase& store = shell.store();
    // Only the products that go into the cart are kept in variables; the others are seeded just to
    // fill the list.
    const Product milk =
        seedProduct(store, ProductSeed("Leche entera 1 L").price(1190).stock(24).code("7802900001"));
    const Product cheese = seedProduct(
        store, ProductSeed("Queso gauda").type(ProductType::weighed).price(9990).stock(2500).code("2000123"));
    const Product oil =
        seedProduct(store, ProductSeed("Aceite maravilla 1 L").price(2990).stock(12).code("7802800533"));
    seedProduct(store, ProductSeed("Arroz grado 1 1 kg").price(1490).stock(30).code("7801320011"));
    // Seeded with neither stock nor code, unlike the cheese, so the list also shows a product with
    // just a name, type and price.
    seedProduct(store, ProductSeed("Pan marraqueta").type(ProductType::weighed).price(1990));
    seedProduct(store, ProductSeed("Tomate").type(ProductType::weighed).price(1490).stock(8000));
    seedProduct(store, ProductSeed("Huevos blancos docena").price(3290).stock(10).code("7804000120"));
    seedProduct(store, ProductSeed("Bebida cola 1,5 L").price(1890).stock(18).code("7801610001"));
    seedProduct(store, ProductSeed("Palta hass").type(ProductType::weighed).price(4990).stock(3000));
    seedProduct(store, ProductSeed("Fideos spaghetti 400 g").price(990).stock(40).code("7802575001"));

    auto& sales = shell.registry->get<MinimarketSalesController>();
    // Two calls of one unit each, where the other test asks for 2 in a single call; both request 2
    // x 1190 = 2380 of milk.
    sales.addProduct(milk, 1);
    sales.addProduct(milk, 1);
    sales.addProduct(cheese, 750);
    sales.addProduct(oil, 1);
    // A custom line has no seeded product behind it, only the title and amount given here.
    sales.addCustomLine("Bolsa", 50);

    // The cart is filled before the screen exists, so the screen opens over lines already held by
    // the controller. Nothing here waits for the catalogue explicitly; the pause at the start of
    // save() gives it time to appear.
    shell.navigator().push(new MinimarketSaleScreen(shell.window->shell()));
    // Milk, oil and the bag come to 2380 + 2990 + 50 = 5420, to which the weighed cheese is added.
    ShellFixture::type(shell.find<QLineEdit>("receivedField"), "20000");
    save(shell, QDir(folder).filePath("sale_screen.png"));

    QTest::mouseClick(shell.find<QPushButton>("cardSegment"), Qt::LeftButton);
    save(shell, QDir(folder).filePath("sale_screen_card.png"));

    // The smallest window: the products above the cart.
    QTest::mouseClick(shell.find<QPushButton>("cashSegment"), Qt::LeftButton);
    // Resized only after the switch back to cash, and the pause in save() lets the new layout be
    // drawn before the grab.
    shell.window->resize(BrenlovanApp::minimumWindowSize);
    save(shell, QDir(folder).filePath("sale_screen_narrow.png"));
}

// The counter right after "Cobrar": the banner with the change, an empty cart, ready for the next scan.
TEST(SaleScreenScreenshots, DISABLED_AfterASale) {
    const QString folder = qEnvironmentVariable("BRENLO_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "set BRENLO_SCREENSHOT_DIR and run under a display";
    }
    ASSERT_TRUE(QDir().mkpath(folder));

    // The shell is local to each test, so the products and the cart are set up again here.
    ShellFixture shell(ShellFixture::Store::onboarded, QSize(1100, 760));
    SqliteMinimarketDatabase& store = shell.store();
    const Product milk =
        seedProduct(store, ProductSeed("Leche entera 1 L").price(1190).stock(24).code("7802900001"));
    const Product oil =
        seedProduct(store, ProductSeed("Aceite maravilla 1 L").price(2990).stock(12).code("7802800533"));
    seedProduct(store, ProductSeed("Arroz grado 1 1 kg").price(1490).stock(30).code("7801320011"));
    seedProduct(store, ProductSeed("Huevos blancos docena").price(3290).stock(10).code("7804000120"));
    seedProduct(store, ProductSeed("Fideos spaghetti 400 g").price(990).stock(40).code("7802575001"));

    auto& sales = shell.registry->get<MinimarketSalesController>();
    // The cart comes to 2 x 1190 + 2990 = 5370, so the 10000 typed below leaves 4630 as change.
    sales.addProduct(milk, 2);
    sales.addProduct(oil, 1);

    shell.navigator().push(new MinimarketSaleScreen(shell.window->shell()));
    ShellFixture::type(shell.find<QLineEdit>("receivedField"), "10000");
    QTest::mouseClick(shell.find<QPushButton>("chargeButton"), Qt::LeftButton);
    // An emptied cart is the sign that the sale went through. Without this wait the picture could
    // still show the lines being charged, and on a timeout the test ends before saving one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales.hasLines(); }));
    save(shell, QDir(folder).filePath("sale_screen_after_sale.png"));
}

} // namespace
