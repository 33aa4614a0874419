/*
 * Compares pixels and positions in real windows to check the theme: hover and focus drawing, the
 * highlight of a drop-down, where notices are placed and how a centred message is laid out. open
 * pushes a screen and gives it time to load, and seen grabs a widget's area from the whole window,
 * so that a test can compare the picture before a change with the one after it. The picture tests
 * pick single points where the change must or must not show.
 */
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_form_screen.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/stock_adjustment_dialog.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/theme.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// What the window shows where the widget is, as the person sees it.
QImage seen(ShellFixture& shell, QWidget* widget) {
    // The window is grabbed rather than the widget, so what lies behind the widget's rounded
    // corners is in the picture too.
    const QRect area(widget->mapTo(shell.window.get(), QPoint(0, 0)), widget->size());
    return shell.window->grab(area).toImage();
}

template <typename S> S* open(ShellFixture& shell) {
    auto* screen = new S(shell.window->shell());
    shell.navigator().push(screen);
    QTest::qWait(30); // the first frame, and the load that follows it
    return screen;
}

TEST(Theme, IconButtonsHoverInACircle) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    // A line in the cart gives the counter's remove and clear buttons something to act on.
    shell.registry->get<MinimarketSalesController>().addCustomLine(QStringLiteral("Bolsa"), 50);
    open<MinimarketSaleScreen>(shell);
    for (const char* name : {"removeLineButton", "clearCartButton", "backButton"}) {
        SCOPED_TRACE(name);
        auto* button = shell.find<QToolButton>(name);
        const QImage still = seen(shell, button);
        // Sets the flag that Qt's styles read for hover, so no real pointer has to move; it is
        // cleared again before the next button.
        button->setAttribute(Qt::WA_UnderMouse, true);
        const QImage hovered = seen(shell, button);
        button->setAttribute(Qt::WA_UnderMouse, false);
        // Inside the circle, at the middle of its left edge, the hover shows; its corners stay untouched.
        const QPoint edge(3, button->height() / 2);
        EXPECT_NE(hovered.pixel(edge), still.pixel(edge));
        // One pixel in from the top left and the bottom right: for a button of 40 by 40, (1, 1)
        // and (38, 38).
        for (const QPoint corner : {QPoint(1, 1), QPoint(button->width() - 2, button->height() - 2)}) {
            EXPECT_EQ(hovered.pixel(corner), still.pixel(corner));
        }
    }
}

TEST(Theme, DropDownsHighlightInTheToneOfTheSelectedSegments) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    const Product flour = seedProduct(shell.store(), ProductSeed("Harina").stock(3));
    auto* dialog = new StockAdjustmentDialog(flour, shell.window.get());
    dialog->open();
    auto* reasons = dialog->findChild<QComboBox*>("reasonChoice");
    reasons->setCurrentIndex(2);
    reasons->showPopup();
    QAbstractItemView* popup = reasons->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
    // visualRect gives viewport coordinates, the same that the mouse move and the grab of the
    // viewport use below, so its centre serves both.
    const QRect merma = popup->visualRect(popup->model()->index(2, 0));
    QTest::mouseMove(popup->viewport(), merma.center());
    QTest::qWait(20);
    const QImage list = popup->viewport()->grab().toImage();
    // At the row's right end, clear of its text.
    EXPECT_EQ(list.pixel(list.width() - 6, merma.center().y()), theme::colors().secondaryContainer.rgb());
    reasons->hidePopup();
    dialog->reject();
}

TEST(Theme, ANoticeNeverCoversTheMainActionOfAScreen) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    seedProduct(shell.store(), ProductSeed("Pan"));
    shell.registry->get<MinimarketSalesController>().addCustomLine(QStringLiteral("Bolsa"), 50);
    // Both rectangles are mapped to the window, since the two widgets may have different parents
    // and can be compared only in shared coordinates. The notice must also be visible, or a hidden
    // one could pass as covering nothing.
    const auto covers = [&](QWidget* action) {
        auto* notice = shell.find<QLabel>("noticeLabel");
        const QRect noticeArea(notice->mapTo(shell.window.get(), QPoint(0, 0)), notice->size());
        const QRect actionArea(action->mapTo(shell.window.get(), QPoint(0, 0)), action->size());
        EXPECT_TRUE(notice->isVisible());
        return noticeArea.intersects(actionArea);
    };

    open<MinimarketSaleScreen>(shell);
    shell.notices().show(QStringLiteral("Código 99999 no encontrado."));
    EXPECT_FALSE(covers(shell.find<QPushButton>("chargeButton")));
    // Placed again when the window changes size, and when what it keeps clear of moves.
    shell.window->resize(720, 640);
    // Lets pending layout and placement events run, so that the areas are read after the notice
    // and the button have settled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(covers(shell.find<QPushButton>("chargeButton")));
    shell.find<QPushButton>("cardSegment")->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(covers(shell.find<QPushButton>("chargeButton")));

    shell.navigator().back();
    open<MinimarketProductListScreen>(shell);
    shell.notices().show(QStringLiteral("Stock ajustado"), NoticeKind::success);
    EXPECT_FALSE(covers(shell.find<QPushButton>("addProductButton")));
}

TEST(Theme, AFocusedChipKeepsItsRoundedShape) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    open<MinimarketProductFormScreen>(shell);
    // value(0) gives null when no chip is found, so the assertion below fails instead of the test
    // crashing.
    QPushButton* chip = shell.window->findChildren<QPushButton*>("categoryChip").value(0);
    ASSERT_NE(chip, nullptr);
    // The chips sit low in the form: a window tall enough shows them without scrolling.
    shell.window->resize(shell.window->width(), 1400);
    QTest::qWait(20);
    const QImage still = seen(shell, chip);
    chip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(chip->hasFocus());
    const QImage focused = seen(shell, chip);
    // The focus shows on the chip's own rounded border, nowhere in the corners outside it.
    EXPECT_NE(focused, still);
    // For a chip of 80 by 32 these are (0, 0), (1, 1), (79, 0), (0, 31) and (78, 30).
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(1, 1), QPoint(chip->width() - 1, 0), QPoint(0, chip->height() - 1),
          QPoint(chip->width() - 2, chip->height() - 2)}) {
        EXPECT_EQ(focused.pixel(corner), still.pixel(corner)) << corner.x() << "," << corner.y();
    }
}

TEST(Theme, ACentredMessageWrapsOnlyAtTheEdgeOfItsPage) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    open<MinimarketDailyReportsScreen>(shell);
    auto* message = shell.find<QLabel>("messageLabel");
    ASSERT_EQ(message->text(), "No hay ventas para generar reportes.");
    // One line in a wide window, centred on the page.
    EXPECT_LT(message->height(), 2 * message->fontMetrics().lineSpacing());
    const QRect area(message->mapTo(shell.window.get(), QPoint(0, 0)), message->size());
    // In a window 1000 wide the label must be over 500 wide and its centre must lie from 498 to
    // 502, so a label squeezed to a narrow column fails even when it is centred.
    EXPECT_GT(area.width(), shell.window->width() / 2);
    EXPECT_NEAR(area.center().x(), shell.window->width() / 2, 2);
}

} // namespace
