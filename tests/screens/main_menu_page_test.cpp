/*
 * Checks the main menu as it appears in a whole window: its texts, the grid of cards, and where
 * its buttons lead. The tests share one list of card names whose order is the expected order on
 * screen, so a position in the list is also a position in the grid. Layout tests build or resize a
 * window and compare card rectangles, while navigation tests click and inspect the notice and the
 * screen then on top. A last test makes sure that showing the menu does not create the product and
 * sales controllers.
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "screens/components/menu_card.h"
#include "screens/main_menu_page.h"
#include "screens/settings_page.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "support/shell_fixture.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The order matters: the title check pairs these with its own list by index, and expectColumns
// reads index 0 as the top left card and index columns as the start of the second row.
const char* const cardNames[] = {"inventoryCard", "newSaleCard", "salesCard",   "replenishmentCard",
                                 "reportsCard",   "tillCard",    "settingsCard"};

TEST(MainMenuPage, ShowsItsHeadingAndSevenCardsInOrder) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Brenlo");
    EXPECT_EQ(shell.find<QLabel>("headingLabel")->text(), "Panel de Control");
    EXPECT_EQ(shell.find<QLabel>("subheadingLabel")->text(), "Gestión rápida de inventario y ventas");
    const QString titles[] = {"Inventario", "Nueva Venta", "Ventas", "Por reponer",
                              "Reportes",   "Caja",        "Ajustes"};
    for (int i = 0; i < 7; ++i) {
        auto* card = shell.find<MenuCard>(cardNames[i]);
        EXPECT_EQ(card->title(), titles[i]);
        EXPECT_EQ(card->findChild<QLabel*>("cardTitleLabel")->text(), titles[i]);
        EXPECT_TRUE(card->isVisible());
    }
}

// The cards' places, row by row: the first card of the second row sits under the first card, 12 pixels
// apart, and the cards of a row 12 pixels apart; every card 1.1 times as wide as high.
void expectColumns(ShellFixture& shell, int columns) {
    QList<QRect> cards;
    for (const char* name : cardNames) {
        cards.append(shell.find<MenuCard>(name)->geometry());
    }
    // QRect::bottom() is the last pixel row inside the rectangle, so 1 is added before the
    // 12-pixel gap; right() below works the same way.
    EXPECT_EQ(cards[columns].topLeft(), QPoint(cards[0].left(), cards[0].bottom() + 1 + 12));
    for (int i = 1; i < columns; ++i) {
        EXPECT_EQ(cards[i].top(), cards[0].top());
        EXPECT_EQ(cards[i].left(), cards[i - 1].right() + 1 + 12);
    }
    for (const QRect& card : cards) {
        // Sizes are whole pixels: a height rounded by one pixel shifts the expected width by 1.1,
        // hence the tolerance.
        EXPECT_NEAR(card.width(), 1.1 * card.height(), 1.1);
        EXPECT_EQ(card.size(), cards[0].size());
    }
}

TEST(MainMenuPage, ThreeColumnsAboveSixHundredPixelsTwoAtSixHundredAndBelow) {
    struct Case {
        int windowWidth;
        int columns;
    };
    // 460 is the narrowest window there is.
    const Case cases[] = {{601, 3}, {600, 2}, {1000, 3}, {460, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        ShellFixture shell(ShellFixture::Store::onboarded, QSize(c.windowWidth, 700));
        ASSERT_EQ(shell.window->width(), c.windowWidth);
        expectColumns(shell, c.columns);
    }
    // The same while the window is resized across the limit.
    ShellFixture shell(ShellFixture::Store::onboarded, QSize(1000, 700));
    // Starting from 1000 pixels, the widths 601, 600, 1000 and 460 give 3, 2, 3 and 2 columns, so
    // the limit is crossed in both directions, once by a single pixel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        shell.window->resize(c.windowWidth, 700);
        // Lets the event loop run so the new layout is in place before the cards are measured.
        QTest::qWait(20);
        expectColumns(shell, c.columns);
    }
}

// The sizes run from the small window to very wide and very tall ones, so a grid that fits by
// width alone or by height alone would fail somewhere.
TEST(MainMenuPage, EveryCardFitsInTheWindowWithoutScrollingFromTheSmallestSizeUp) {
    for (const QSize size : {QSize(460, 660), QSize(1000, 700), QSize(1280, 720), QSize(1366, 768),
                             QSize(1920, 1080), QSize(2560, 1080), QSize(700, 1400)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        ShellFixture shell(ShellFixture::Store::onboarded, size);
        // A window held to another size by its limits or the platform would make the remaining
        // checks meaningless, so this stops the test.
        ASSERT_EQ(shell.window->size(), size);
        QTest::qWait(20);
        auto* scroll = shell.find<QAbstractScrollArea>("mainMenuScroll");
        // A maximum of 0 means the content is no taller than the viewport, so there is nothing to
        // scroll.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        // The viewport and the cards have different parents, so both rectangles are mapped to
        // window coordinates before they are compared.
        const QRect visible(scroll->viewport()->mapTo(shell.window.get(), QPoint(0, 0)),
                            scroll->viewport()->size());
        for (const char* name : cardNames) {
            auto* card = shell.find<MenuCard>(name);
            const QRect placed(card->mapTo(shell.window.get(), QPoint(0, 0)), card->size());
            EXPECT_TRUE(visible.contains(placed)) << name;
            // Fitting must not be achieved by squashing the cards: 96 pixels is the least height
            // accepted.
            EXPECT_GE(card->height(), 96) << name;
        }
    }
}

// Each case gets a new shell, so the notice and the current screen can come only from that case's
// click.
TEST(MainMenuPage, EveryCardAndTheBellOpenTheirScreenAndSaySo) {
    struct Case {
        const char* button;
        const char* notice;
        const char* screenTitle;
    };
    const Case cases[] = {
        {"inventoryCard", "Abriendo Inventario...", "Inventario"},
        {"newSaleCard", "Abriendo Nueva Venta...", "Nueva venta"},
        {"salesCard", "Abriendo Ventas...", "Ventas"},
        {"replenishmentCard", "Abriendo Por reponer...", "Productos por reponer"},
        {"reportsCard", "Abriendo Reportes...", "Reportes"},
        {"settingsCard", "Abriendo Ajustes...", "Configuración"},
        {"replenishmentButton", "Abriendo Por reponer...", "Productos por reponer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ShellFixture shell(ShellFixture::Store::onboarded);
        Screen* menu = shell.current();
        // The cards and the bell are found through their common button base, so one table can
        // serve both.
        QTest::mouseClick(shell.find<QAbstractButton>(c.button), Qt::LeftButton);
        EXPECT_TRUE(shell.notices().isShowing());
        EXPECT_EQ(shell.notices().text(), c.notice);
        EXPECT_EQ(shell.notices().kind(), NoticeKind::neutral);
        // The menu pointer was taken before the click; a different current screen proves that
        // something was opened on top of it.
        ASSERT_NE(shell.current(), menu);
        EXPECT_EQ(shell.current()->title(), c.screenTitle);
    }
}

TEST(MainMenuPage, SettingsCardOpensTheSettingsMenuAndBackReturns) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    Screen* menu = shell.current();
    QTest::mouseClick(shell.find<MenuCard>("settingsCard"), Qt::LeftButton);
    // The cast gives null for a screen of another type, so the assertion below checks which page
    // opened as well as that one did.
    auto* settings = qobject_cast<SettingsPage*>(shell.current());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Configuración");

    struct Entry {
        const char* name;
        const char* title;
        const char* subtitle;
    };
    for (const Entry& entry :
         {Entry{"categoriesEntry", "Categorías", "Las del catálogo anterior"},
          Entry{"backupsEntry", "Backups", "Respaldos automáticos y manuales en Google Drive"}}) {
        auto* button = shell.find<QPushButton>(entry.name);
        EXPECT_EQ(button->findChild<QLabel*>("entryTitleLabel")->text(), entry.title);
        EXPECT_EQ(button->findChild<QLabel*>("entrySubtitleLabel")->text(), entry.subtitle);
    }

    QTest::mouseClick(shell.find<QToolButton>("backButton"), Qt::LeftButton);
    // Compares pointers: going back must reveal the same menu object, not a newly built one.
    EXPECT_EQ(shell.current(), menu);
}

TEST(MainMenuPage, ShowingTheMenuLoadsNoModel) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    // Gives work queued by the menu a chance to run, so a controller created slightly late would
    // still be noticed.
    QTest::qWait(50);
    EXPECT_FALSE(shell.registry->isCreated<MinimarketProductController>());
    EXPECT_FALSE(shell.registry->isCreated<MinimarketSalesController>());
}

} // namespace
