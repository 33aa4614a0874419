// Not a test: takes the screenshots of the sales list, the sale detail and the reports in docs/screenshots/
// from a real window. Run through `scripts/screenshot <build dir> 'SalesReportsScreenshots.*'`, which starts
// it under Xvfb with the folder in BRENLO_SCREENSHOT_DIR.

#include "minimarket/presentation/screens/reports/minimarket_best_sellers_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_monthly_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_reports_screen.h"
#include "minimarket/presentation/screens/reports/takings_chart.h"
#include "minimarket/presentation/screens/sales/minimarket_sales_list_screen.h"
#include "minimarket/presentation/screens/sales/sale_cancellation_dialog.h"
#include "minimarket/presentation/screens/sales_screen_support.h"
#include "support/finish_task.h"
#include "support/sale_test_data.h"
#include "support/store_test_data.h"

#include <QBarSet>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A window as it is on the screen, with the pointer out of the way so that no row shows its hover.
void saveWindow(QWidget* window, const QString& fileName) {
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    // Gives the window time to repaint without the hover and to finish drawing a screen just
    // opened.
    QTest::qWait(400);
    // The frame geometry takes in the title bar and borders when there is a window manager.
    const QRect frame = window->frameGeometry();
    // Window 0 stands for the whole screen, so this copies the pixels in that area, including
    // whatever lies on top of the window.
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(qEnvironmentVariable("BRENLO_SCREENSHOT_DIR")).filePath(fileName);
    // A failed assertion leaves this function and not its caller, so the test is marked as failed
    // but goes on to the next picture.
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

// For the main window; a dialog is a window of its own and goes to the overload above.
void saveWindow(ShellFixture& shell, const QString& fileName) {
    saveWindow(shell.window.get(), fileName);
}

// Builds a new sale from the fields of the given one, with the cash handed over filled in, which
// is what gives the detail a change to show.
Sale withReceived(const Sale& sale, std::int64_t received) {
    SaleFields fields = sale.fields();
    fields.cashReceivedPesos = received;
    return Sale(fields);
}

// Two months of a small shop's sales, newest first, with a few cancelled.
void seedSales(SqliteMinimarketDatabase& store) {
    const Product milk = seedProduct(store, ProductSeed("Leche entera 1 L").price(1090).stock(24));
    const Product bread =
        seedProduct(store, ProductSeed("Marraqueta").type(ProductType::weighed).price(2290));
    const Product cheese =
        seedProduct(store, ProductSeed("Queso gauda").type(ProductType::weighed).price(11990).stock(3000));
    const Product cola = seedProduct(store, ProductSeed("Coca-Cola 1.5 L").price(1990).stock(30));
    const Product eggs = seedProduct(store, ProductSeed("Huevos color docena").price(3990).stock(12));

    std::vector<Sale> sales;
    // Days run backwards from here to 20 October, so the monthly list gets three rows: December,
    // November and October.
    const QDate last(2026, 12, 14);
    // Counts the sales across days, 0 being the newest. The remainders taken from it below vary
    // the sales in the same way on each run.
    int made = 0;
    for (QDate day = last; day >= QDate(2026, 10, 20); day = day.addDays(-1)) {
        // Gives 2 to 5 sales a day; for the 14th, 98 % 4 is 2, which makes 4.
        const int perDay = 2 + (day.day() * 7) % 4;
        for (int i = 0; i < perDay; ++i) {
            // Sales of a day are three hours apart, going back from 21 h, and the minutes stay
            // below 60, so the order remains newest first. On the 14th they fall at 21:00, 18:17,
            // 15:34 and 12:51. The fifth of a day is at 9 h.
            const QDateTime local(day, QTime(21 - 3 * i, (17 * made) % 60), Qt::LocalTime);
            const Instant at = instantAt(local.toUTC().toString(Qt::ISODate).toStdString());
            // Pushed rather than listed: GCC 12 takes a vector grown from a one-element list for an overrun.
            std::vector<SaleLine> lines;
            lines.push_back(productLine(bread, 350 + 50 * (made % 5)));
            if (made % 2 == 0) {
                lines.push_back(productLine(milk, 1 + made % 3));
            }
            if (made % 3 == 0) {
                lines.push_back(productLine(cheese, 250));
            }
            if (made % 4 == 1) {
                lines.push_back(productLine(cola, 1));
            }
            if (made % 5 == 2) {
                lines.push_back(customLine(QStringLiteral("Bolsa"), 50));
            }
            // Runs through 0, 2, 0, 1, 0, 1, 2 and starts over, so the method numbered 0 comes up
            // three times in seven. The cast needs payment methods numbered 0 to 2.
            const auto method = static_cast<PaymentMethod>((made * 5) % 7 % 3);
            Sale sale = makeSale(std::move(lines), at, method);
            if (method == PaymentMethod::cash && made % 2 == 0) {
                // Rounds up to the next full thousand, so there is some change left: 1530 is paid
                // with 2000, and an even 2000 with 3000.
                sale = withReceived(sale, (sale.cashTotalPesos().value_or(0) / 1000 + 1) * 1000);
            }
            // Cancels numbers 1, 5, 28, 51 and so on. Number 1 puts a cancelled sale near the top
            // of the list, where the first picture shows it.
            sales.push_back(made == 1 || made % 23 == 5 ? cancelled(sale) : sale);
            ++made;
        }
    }
    // The sale whose detail is shown: the last one of the day, paid in cash with change.
    sales.insert(sales.begin(), withReceived(makeSale({productLine(bread, 750), productLine(cheese, 320),
                                                       productLine(milk, 2), productLine(eggs, 1),
                                                       customLine(QStringLiteral("Bolsa"), 50)},
                                                      instantAt("2026-12-15T01:42:00Z")),
                                             20000));
    // The extra sale is at 22:42 local time on the 14th, after the loop's latest at 21:00, so
    // putting it in front keeps the list newest first.
    storeSales(store, sales);
}

// GoogleTest skips names that begin with DISABLED_ unless told to run them too, so an ordinary
// test run takes no pictures.
TEST(SalesReportsScreenshots, DISABLED_WriteScreenshots) {
    // Without a folder, QDir would stand for the current directory and the pictures would end up
    // there.
    ASSERT_FALSE(qEnvironmentVariable("BRENLO_SCREENSHOT_DIR").isEmpty());
    ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 760));
    seedSales(shell.store());

    openLoaded<MinimarketSalesListScreen>(shell);
    saveWindow(shell, QStringLiteral("sales_list.png"));

    clickRow(shell.find<QListView>("salesList"), 0);
    ASSERT_TRUE(showsScreen(shell, "minimarketSaleDetailScreen"));
    saveWindow(shell, QStringLiteral("sale_detail.png"));

    QTest::mouseClick(shell.current()->findChild<QPushButton*>("cancelSaleButton"), Qt::LeftButton);
    SaleCancellationDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = shell.window->findChild<SaleCancellationDialog*>();
        return dialog != nullptr && dialog->isVisible();
    }));
    saveWindow(dialog, QStringLiteral("sale_cancellation_dialog.png"));
    // Closes the dialog without cancelling the sale, so the pictures that follow show the seeded
    // figures.
    dialog->reject();
    QTest::qWait(50);
    shell.navigator().back();
    ASSERT_TRUE(showsScreen(shell, "minimarketSalesListScreen"));
    shell.navigator().back();

    // The hub stays underneath from here on. Both report parts go back twice, from detail to list
    // and from list to hub.
    shell.navigator().push(new MinimarketReportsScreen(shell.window->shell()));
    saveWindow(shell, QStringLiteral("reports_hub.png"));

    openLoaded<MinimarketDailyReportsScreen>(shell);
    saveWindow(shell, QStringLiteral("daily_reports.png"));
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    saveWindow(shell, QStringLiteral("daily_report_detail.png"));
    shell.navigator().back();
    shell.navigator().back();

    openLoaded<MinimarketMonthlyReportsScreen>(shell);
    saveWindow(shell, QStringLiteral("monthly_reports.png"));
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "monthlyReportDetailScreen"));
    saveWindow(shell, QStringLiteral("monthly_report_detail.png"));

    // The month's chart at the window's smallest size, a bar tapped.
    shell.window->resize(460, 660);
    // The new size has to be laid out before scrolling, or the scroll area would work with the old
    // positions.
    QTest::qWait(200);
    auto* chart = shell.current()->findChild<TakingsChart*>("takingsChart");
    ASSERT_NE(chart, nullptr);
    shell.current()->findChild<QScrollArea*>("reportDetailScroll")->ensureWidgetVisible(chart, 0, 40);
    // Index 13 is 14 December, as the first row of the monthly list is the newest month.
    emit chart->bars()->clicked(13);
    saveWindow(shell, QStringLiteral("monthly_report_chart.png"));
    // Back to the first size, so the last picture matches the others.
    shell.window->resize(900, 760);
    shell.navigator().back();
    shell.navigator().back();

    auto* best =
        new MinimarketBestSellersScreen(shell.window->shell(), ReportRange::month(QDate(2026, 12, 1)));
    shell.navigator().push(best);
    // The screen is on display before its figures are in; the picture has to wait for the refresh.
    finish(best->refreshed());
    saveWindow(shell, QStringLiteral("best_sellers.png"));
}

} // namespace
