// The window's smallest size is one at which every screen is whole and readable: nothing runs off its
// edges, no label, button or field is cut short, and the rows of every list read whole. The data are a
// shop's own: long product names, thirteen-digit codes, amounts of millions, the longest dates.

#include "app/brenlovan_app.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_form_screen.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/minimarket_replenishment_screen.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_monthly_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_reports_screen.h"
#include "minimarket/presentation/screens/sales/minimarket_sale_detail_screen.h"
#include "minimarket/presentation/screens/sales/minimarket_sales_list_screen.h"
#include "screens/components/row_painting.h"
#include "screens/settings_page.h"
#include "shell/navigator.h"
#include "support/sale_test_data.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Names a widget in failure messages: its object name, or its class name when it has none.
std::string nameOf(const QWidget* widget) {
    const QString name = widget->objectName();
    return (name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name).toStdString();
}

// Looks at ancestors only, so a scroll area does not count as inside itself and still has to fit
// the window, while its viewport and all they hold count as scrolled.
bool insideScrolledPage(const QWidget* widget) {
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr) {
            return true;
        }
    }
    return false;
}

void expectLabelWhole(const QLabel* label) {
    const QString text = label->text();
    // The text of a rich label includes its markup, so measuring it would give a width that is
    // never shown.
    if (text.isEmpty() || label->textFormat() == Qt::RichText) {
        return;
    }
    // An ellipsis in the text means it was shortened before it reached the label, where the width
    // check alone would find it fitting.
    EXPECT_FALSE(text.contains(QChar(0x2026))) << nameOf(label) << ": " << text.toStdString();
    // A wrapped label has to be tall enough for its text at the present width; one on a single
    // line has to be wide enough for it.
    if (label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << nameOf(label);
    } else {
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text))
            << nameOf(label) << ": " << text.toStdString();
    }
}

void expectRowsWhole(const QListView* view) {
    // Only the delegate knows how it lays out a row, so it has to answer for itself. A list whose
    // delegate is no WholeRows fails here instead of passing unchecked.
    const auto* rows = dynamic_cast<const WholeRows*>(view->itemDelegate());
    ASSERT_NE(rows, nullptr) << nameOf(view) << " paints rows that cannot tell whether they read whole";
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QRect shown = view->visualRect(index);
        // The row is judged at the width of the viewport, which is what can be seen across. Rows
        // scrolled out of view are checked too, since the rectangle is not cut to the visible
        // height.
        EXPECT_TRUE(rows->showsWhole(QRect(0, shown.top(), view->viewport()->width(), shown.height()), index))
            << nameOf(view) << " row " << row << ": " << index.data().toString().toStdString();
    }
}

// Everything the window shows now is whole.
void expectWhole(ShellFixture& shell, const char* what) {
    SCOPED_TRACE(what);
    // Gives layouts and loads that are still under way time to settle before anything is measured.
    QTest::qWait(30);
    QWidget* window = shell.window.get();
    // A screen that needs more room could force the window to grow, and everything would then fit.
    // The checks are worth something only at exactly the minimum size.
    ASSERT_EQ(window->size(), BrenlovanApp::minimumWindowSize);
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // Hidden widgets may hold stale geometry, and widgets that are windows of their own are
        // not bound by this window's edges.
        if (!widget->isVisible() || widget->isWindow()) {
            continue;
        }
        // In window coordinates. QRect::right() is the last pixel inside, so a widget of width 400
        // at the left edge of a window 400 wide ends at 399, hence the width - 1 below.
        const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
        EXPECT_GE(area.left(), 0) << nameOf(widget);
        EXPECT_LE(area.right(), window->width() - 1) << nameOf(widget);
        // A page that scrolls may run on below the window but not past its sides, so only the
        // vertical checks are skipped for it.
        if (!insideScrolledPage(widget)) {
            EXPECT_GE(area.top(), 0) << nameOf(widget);
            EXPECT_LE(area.bottom(), window->height() - 1) << nameOf(widget);
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            expectLabelWhole(label);
        } else if (const auto* button = qobject_cast<const QPushButton*>(widget);
                   button != nullptr && !button->text().isEmpty()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << nameOf(button);
        } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
            // A line edit scrolls long text instead of cutting it off, so its text says nothing
            // about the room it needs; a fixed least width is asked for instead.
            EXPECT_GE(field->width(), 120) << nameOf(field);
        } else if (const auto* list = qobject_cast<const QListView*>(widget)) {
            expectRowsWhole(list);
        }
    }
}

// Makes a screen from the window's shell and any further arguments and puts it on top of the
// navigator. Each push is undone later by one back(), so the calls in the test have to stay
// paired.
template <typename S, typename... Args> S* push(ShellFixture& shell, Args&&... args) {
    auto* screen = new S(shell.window->shell(), std::forward<Args>(args)...);
    shell.navigator().push(screen);
    QTest::qWait(30); // the first frame, and the load that follows it
    return screen;
}

// The list must have loaded at least one row: without one the index is invalid and the click lands
// on no row. In the report screens the click opens a detail that takes a back() of its own.
void clickFirstRow(ShellFixture& shell, const char* listName) {
    auto* view = shell.find<QListView>(listName);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
}

TEST(WindowMinimum, EveryScreenIsWholeAtTheSmallestWindow) {
    // The window has its smallest size from the start, so screens are laid out in it and not
    // shrunk to it.
    ShellFixture shell(ShellFixture::Store::onboarded, BrenlovanApp::minimumWindowSize);
    SqliteMinimarketDatabase& store = shell.store();
    // Three of the five products are below their threshold: 24 of 30 here, 2500 of 3000 for the
    // cheese, -2 of 5 for the eggs. The negative stock also brings in a minus sign, and the bread
    // has neither code nor threshold.
    const Product milk = seedProduct(store, ProductSeed("Leche entera sin lactosa 1 L")
                                                .price(1390)
                                                .stock(24)
                                                .threshold(30)
                                                .code("7802900000012"));
    const Product cheese = seedProduct(store, ProductSeed("Queso gauda laminado")
                                                  .type(ProductType::weighed)
                                                  .price(12990)
                                                  .stock(2500)
                                                  .threshold(3000)
                                                  .code("2000123000017"));
    seedProduct(
        store,
        ProductSeed("Huevos blancos docena extra").price(3990).stock(-2).threshold(5).code("7804000001202"));
    seedProduct(store, ProductSeed("Pan marraqueta").type(ProductType::weighed).price(1990));
    seedProduct(store,
                ProductSeed("Fideos spaghetti n° 5 400 g").price(1090).stock(40).code("7802575000013"));
    // The longest dates of their kind: a Wednesday of September, a Saturday in December.
    storeSales(store, {saleAt("2026-12-19T18:00:00Z", PaymentMethod::transfer, 1'234'567),
                       saleAt("2026-09-30T15:00:00Z", PaymentMethod::cash, 9'876'543, 10'000'000),
                       saleAt("2026-09-30T14:00:00Z", PaymentMethod::card, 12'345)});
    // The cart belongs to the controller in the registry, not to a screen, so lines added here are
    // already there when the sale screen opens.
    auto& sales = shell.registry->get<MinimarketSalesController>();
    sales.addProduct(milk, 12);
    sales.addProduct(cheese, 1250);
    sales.addCustomLine(QStringLiteral("Recarga celular"), 10000);

    expectWhole(shell, "main menu");
    push<SettingsPage>(shell);
    expectWhole(shell, "settings");
    shell.navigator().back();
    push<MinimarketProductListScreen>(shell);
    expectWhole(shell, "inventory");
    push<MinimarketProductFormScreen>(shell);
    expectWhole(shell, "product form");
    shell.navigator().back();
    shell.navigator().back();
    push<MinimarketReplenishmentScreen>(shell);
    expectWhole(shell, "replenishment");
    shell.navigator().back();

    push<MinimarketSaleScreen>(shell);
    // The amount has to exceed the cart's total for change to be due. The milk alone comes to 12 x
    // 1390 = 16680, so larger quantities above could undo this.
    ShellFixture::type(shell.find<QLineEdit>("receivedField"), QStringLiteral("100000"));
    expectWhole(shell, "counter, cash with change");
    // Several products and cart lines in sight, the product list above the cart.
    EXPECT_GE(shell.find<QListView>("productList")->viewport()->height(), 2 * 56);
    EXPECT_GE(shell.find<QAbstractScrollArea>("cartScroll")->viewport()->height(), 2 * 56);
    shell.find<QLineEdit>("receivedField")->clear();
    // The dot makes this text one the field does not read as an amount, so the screen shows a
    // different state from the one with 100000.
    ShellFixture::type(shell.find<QLineEdit>("receivedField"), QStringLiteral("100.000"));
    expectWhole(shell, "counter, cash with an amount that is not read");
    shell.find<QPushButton>("transferSegment")->click();
    expectWhole(shell, "counter, transfer");
    shell.navigator().back();

    push<MinimarketSalesListScreen>(shell);
    expectWhole(shell, "sales list");
    // Index 1 is the cash sale of 9,876,543, whether the list follows the time in either direction
    // or the order of storage. value() throws if its detail cannot be read.
    push<MinimarketSaleDetailScreen>(shell, sales.saleDetail(sales.sales()[1]).sale.value());
    expectWhole(shell, "sale detail");
    shell.navigator().back();
    shell.navigator().back();

    push<MinimarketReportsScreen>(shell);
    expectWhole(shell, "reports");
    push<MinimarketDailyReportsScreen>(shell);
    expectWhole(shell, "daily report");
    clickFirstRow(shell, "reportList");
    expectWhole(shell, "daily report detail");
    // The first back() closes the detail, the second the daily report, which leaves the reports
    // screen for the monthly one to open from.
    shell.navigator().back();
    shell.navigator().back();
    push<MinimarketMonthlyReportsScreen>(shell);
    expectWhole(shell, "monthly report");
    clickFirstRow(shell, "reportList");
    expectWhole(shell, "monthly report detail");
}

TEST(WindowMinimum, OnboardingIsWholeAtTheSmallestWindow) {
    // On a fresh store the window opens with onboarding by itself, so nothing is pushed.
    ShellFixture shell(ShellFixture::Store::fresh, BrenlovanApp::minimumWindowSize);
    expectWhole(shell, "onboarding");
}

TEST(WindowMinimum, TheWindowGoesNoSmaller) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    // The request is below the minimum in both directions, and comparing the whole size shows that
    // width and height are both held.
    shell.window->resize(320, 400);
    EXPECT_EQ(shell.window->size(), BrenlovanApp::minimumWindowSize);
}

} // namespace
