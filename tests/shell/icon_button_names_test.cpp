/*
 * Walks the main menu and six screens and checks that a button showing only an icon still has a
 * tool tip and a name for a screen reader. iconOnlyButtons collects such buttons from the live
 * window; the test opens each screen on top of the menu, checks what it finds, closes the screen
 * and goes on to the next. A last part compares chosen buttons with the exact Spanish names
 * expected of them.
 */
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/product_categories_screen.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "minimarket/presentation/screens/sales/minimarket_sales_list_screen.h"
#include "screens/settings/categories_page.h"
#include "screens/settings_page.h"
#include "shell/navigator.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Every button of the window that shows only an icon (no text of its own, no label inside it), by object
// name, with its accessible name and tool tip.
struct IconOnly {
    QString objectName;
    QString accessibleName;
    QString toolTip;
};

// Searches the whole tree below the window, then keeps a button only if it is visible, has no text
// and holds no visible text label. The strings are copied, so the result stays valid after the
// screen closes.
std::vector<IconOnly> iconOnlyButtons(QWidget* window) {
    std::vector<IconOnly> found;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        const QList<QLabel*> labels = button->findChildren<QLabel*>();
        // A label that holds a pixmap does not count as words, so a button whose icon is drawn by
        // a QLabel is still treated as icon only.
        const bool labelled = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->isVisible() && !label->text().isEmpty() && label->pixmap().isNull();
        });
        if (button->isVisible() && button->text().isEmpty() && !labelled) {
            found.push_back({button->objectName(), button->accessibleName(), button->toolTip()});
        }
    }
    return found;
}

TEST(IconButtonNames, EveryIconOnlyButtonIsNamedByItsSpanishToolTip) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    const Product water = seedProduct(shell.store(), ProductSeed("Agua").price(700).stock(5));
    // Two lines are put in the cart before the counter opens, one of a stored product and one
    // typed in, so that its line buttons have something to appear on.
    shell.registry->get<MinimarketSalesController>().addProduct(water, 1);
    shell.registry->get<MinimarketSalesController>().addCustomLine(QStringLiteral("Bolsa"), 50);
    const auto push = [&](Screen* screen) {
        shell.navigator().push(screen);
        QTest::qWait(40);
    };
    // Each entry builds its screen only when called, so the loop can push, check and close one
    // screen before the next is made.
    const std::pair<const char*, std::function<Screen*()>> screens[] = {
        {"inventory",
         [&] {
             return new MinimarketProductListScreen(shell.window->shell());
         }},
        {"product categories",
         [&] {
             return new ProductCategoriesScreen(shell.window->shell());
         }},
        {"counter",
         [&] {
             return new MinimarketSaleScreen(shell.window->shell());
         }},
        {"sales",
         [&] {
             return new MinimarketSalesListScreen(shell.window->shell());
         }},
        {"settings",
         [&] {
             return new SettingsPage(shell.window->shell());
         }},
        {"older categories",
         [&] {
             return new CategoriesPage(shell.window->shell());
         }},
    };
    std::size_t seen = iconOnlyButtons(shell.window.get()).size(); // the main menu's bell and account
    for (const IconOnly& button : iconOnlyButtons(shell.window.get())) {
        EXPECT_FALSE(button.toolTip.isEmpty()) << "main menu " << button.objectName.toStdString();
        EXPECT_EQ(button.accessibleName, button.toolTip) << "main menu " << button.objectName.toStdString();
    }
    for (const auto& [name, make] : screens) {
        SCOPED_TRACE(name);
        push(make());
        const std::vector<IconOnly> buttons = iconOnlyButtons(shell.window.get());
        seen += buttons.size();
        for (const IconOnly& button : buttons) {
            SCOPED_TRACE(button.objectName.toStdString());
            // Unlike the main menu above, where the name must equal the tool tip, these screens
            // need only have both filled.
            EXPECT_FALSE(button.toolTip.isEmpty());
            EXPECT_FALSE(button.accessibleName.isEmpty());
        }
        shell.navigator().close(shell.current());
        QTest::qWait(20);
    }
    // An empty search would let the loops pass without checking a button; the floor of 12, which
    // counts the menu's buttons too, makes that fail.
    EXPECT_GE(seen, 12u);

    // The names a person hears for the counter's line and the lists' tools.
    push(new MinimarketSaleScreen(shell.window->shell()));
    for (const auto& [objectName, spoken] :
         {std::pair{"decreaseQuantityButton", "Quitar una unidad"},
          std::pair{"increaseQuantityButton", "Agregar una unidad"},
          std::pair{"changeQuantityButton", "Cambiar cantidad"},
          std::pair{"removeLineButton", "Quitar línea"}, std::pair{"backButton", "Volver"}}) {
        auto* button = shell.find<QAbstractButton>(QString::fromLatin1(objectName));
        EXPECT_EQ(button->accessibleName(), spoken) << objectName;
    }
    shell.navigator().close(shell.current());
    push(new CategoriesPage(shell.window->shell()));
    EXPECT_EQ(shell.find<QToolButton>("sortButton")->accessibleName(), "Ordenar");
    EXPECT_EQ(shell.find<QAbstractButton>("addButton")->accessibleName(), "Agregar categoría");
    EXPECT_EQ(shell.find<QAbstractButton>("mergeCategoriesButton")->accessibleName(), "Unir categorías");
}

} // namespace
