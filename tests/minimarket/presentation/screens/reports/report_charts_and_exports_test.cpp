/*
 * Checks that the report screens draw and export what the stored sales add up to. Sales go into
 * the fixture's store first, then a screen is opened in a small window and its widgets are read
 * back. The chart tests reach a detail screen through the first row of a report list and compare
 * the bar set with totals per day or hour, counted in local time. The export test walks through
 * two dialogs to a file on disk, and the best sellers test reads the table models cell by cell.
 */
#include "minimarket/presentation/reports/sales_report.h"
#include "minimarket/presentation/reports/takings_chart_data.h"
#include "minimarket/presentation/screens/reports/minimarket_best_sellers_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_monthly_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_reports_screen.h"
#include "minimarket/presentation/screens/reports/sales_export_flow.h"
#include "minimarket/presentation/screens/reports/takings_chart.h"
#include "minimarket/presentation/screens/sales_screen_support.h"
#include "shell/notices.h"
#include "support/finish_task.h"
#include "support/sale_test_data.h"
#include "support/store_test_data.h"

#include <QBarSet>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Around local midnight in Santiago (UTC-3 in December), newest first.
std::vector<Sale> decemberSales() {
    // The amounts are the exact ones. Cash is charged to the nearest ten, so the 1236 counts as
    // 1240 in the reports, while the card and transfer amounts count as they stand.
    return {
        cancelled(saleAt("2026-12-15T03:10:00Z", PaymentMethod::card, 5000)), // 15 Dec 00:10, cancelled
        saleAt("2026-12-15T02:30:00Z", PaymentMethod::cash, 1236),            // 14 Dec 23:30
        saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 1000),            // 14 Dec 12:00
        saleAt("2026-12-14T02:59:00Z", PaymentMethod::transfer, 700),         // 13 Dec 23:59
        saleAt("2026-12-02T13:00:00Z", PaymentMethod::card, 2500),            // 2 Dec 10:00
    };
}

// Position in the result is the bar's index, so for a month it is the day less one and for a day
// it is the hour. Comparing the whole vector also checks the number of bars.
std::vector<double> barValues(TakingsChart* chart) {
    std::vector<double> values;
    for (int i = 0; i < chart->bars()->count(); ++i) {
        values.push_back(chart->bars()->at(i));
    }
    return values;
}

// GoogleTest builds a new fixture object for each test, so sales stored by one test are not there
// for the next.
class ReportChartsTest : public ::testing::Test {
protected:
    // The window at its smallest, where the charts still have to be read.
    ShellFixture shell{ShellFixture::Store::onboarded, QSize(460, 660)};
};

} // namespace

// A month's chart has a bar per day, each the day's row of the daily report; a tap on one names the day
// and its amount.
TEST_F(ReportChartsTest, TheMonthChartsBarsAreTheDailyRows) {
    storeSales(shell.store(), decemberSales());
    openLoaded<MinimarketMonthlyReportsScreen>(shell);
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "monthlyReportDetailScreen"));
    auto* chart = shell.current()->findChild<TakingsChart*>("takingsChart");
    ASSERT_NE(chart, nullptr);

    // Days without sales have no group, so they must stay at the zero they start with. The 1st of
    // the month lands in index 0.
    std::vector<double> expected(31, 0);
    for (const ReportGroup& day : groupSales(salesModel(shell).sales(), ReportPeriod::day)) {
        expected[static_cast<std::size_t>(day.key.day() - 1)] = static_cast<double>(day.figures.charged);
    }
    EXPECT_EQ(barValues(chart), expected);
    // A fixed figure beside the computed ones, so that a mistake in the grouping itself cannot
    // pass on both sides: on the 14th, 1236 in cash charged as 1240 plus 1000 by card gives 2240.
    EXPECT_EQ(expected[13], 2240);
    EXPECT_GE(chart->view()->width(), 380);

    // The bar set's own signal stands in for the tap, which spares the test from working out where
    // a bar is painted. Index 13 is the 14th.
    emit chart->bars()->clicked(13);
    EXPECT_EQ(chart->findChild<QLabel*>("chartValueLabel")->text(), "lunes 14 de diciembre: $2.240");
    // Hovering replaces the text left by the tap; index 1 is the 2nd, whose single sale is 2500.
    emit chart->bars()->hovered(true, 1);
    EXPECT_EQ(chart->findChild<QLabel*>("chartValueLabel")->text(), "miércoles 2 de diciembre: $2.500");
}

// A day's chart has a bar per hour of that day.
TEST_F(ReportChartsTest, TheDayChartsBarsAreItsHours) {
    storeSales(shell.store(), decemberSales());
    openLoaded<MinimarketDailyReportsScreen>(shell);
    // Row 0 has to be the 14th for the bars below to match. The 15th is later, but its one sale is
    // cancelled and must not give it a row.
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    auto* chart = shell.current()->findChild<TakingsChart*>("takingsChart");
    ASSERT_NE(chart, nullptr);
    std::vector<double> expected(24, 0);
    // Hours are local: 15:00 UTC is 12:00, and 02:30 UTC on the 15th is 23:30 on the 14th, where
    // 1236 in cash is charged as 1240.
    expected[12] = 1000;
    expected[23] = 1240;
    EXPECT_EQ(barValues(chart), expected);
    // The last hour of the day ends at 00:00, not at 24:00.
    emit chart->bars()->clicked(23);
    EXPECT_EQ(chart->findChild<QLabel*>("chartValueLabel")->text(), "23:00 a 00:00: $1.240");
}

// "Exportar" from the hub: a month in the period dialog, a name in the file dialog, then the workbook
// under that name and a notice that says so.
TEST_F(ReportChartsTest, ExportFromTheHubWritesTheChosenFile) {
    storeSales(shell.store(), decemberSales());
    QTemporaryDir folder;
    shell.navigator().push(new MinimarketReportsScreen(shell.window->shell()));
    QTest::mouseClick(shell.find<QWidget>("exportCard"), Qt::LeftButton);

    // The dialog opens some time after the click. The lambda assigns and tests in one go, so the
    // pointer is set once the wait succeeds.
    QDialog* period = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (period = shell.window->findChild<QDialog*>("reportPeriodDialog")); }));
    // A day in the middle of the month is enough to choose it: the 20th must lead to a file name
    // for 2026-12.
    period->findChild<QDateEdit*>("fromDateEdit")->setDate(QDate(2026, 12, 20));
    QTest::mouseClick(period->findChild<QPushButton*>("acceptPeriodButton"), Qt::LeftButton);

    ExportFileDialog* files = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (files = shell.window->findChild<ExportFileDialog*>("exportFileDialog")); }));
    // The suggestion is compared without its folder, which depends on the machine.
    EXPECT_EQ(files->selectedFiles().value(0).section(u'/', -1), "brenlo_ventas_2026-12.xlsx");
    const QString path = folder.filePath(QStringLiteral("ventas de diciembre.xlsx"));
    // Typed in the dialog's name field, as a person would.
    auto* nameField = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    // An absolute path, so the file lands in the temporary folder whatever folder the dialog had
    // open.
    nameField->setText(path);
    // Pressing "Guardar", as its button does.
    QMetaObject::invokeMethod(files, "accept");

    // The notice is the sign that the export has ended, so the file is not opened before it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.notices().isShowing(); }, 20000));
    EXPECT_EQ(shell.notices().text().toStdString(), "Ventas exportadas a ventas de diciembre.xlsx");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::success);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(written.read(2), "PK");
}

// The best sellers of a day, by amount, by quantity and the stocked products that did not sell.
TEST_F(ReportChartsTest, BestSellersShowTheDaysProducts) {
    const Product bread =
        seedProduct(shell.store(), ProductSeed(QStringLiteral("Pan amasado")).price(200).stock(50));
    const Product cheese =
        seedProduct(shell.store(),
                    ProductSeed(QStringLiteral("Queso")).type(ProductType::weighed).price(10000).stock(2000));
    // Has stock but appears in no sale, which is what the unsold table looks for.
    seedProduct(shell.store(), ProductSeed(QStringLiteral("Té")).price(2490).stock(4));
    storeSales(shell.store(),
               {makeSale({productLine(cheese, 500), customLine(QStringLiteral("Varios"), 1000)},
                         instantAt("2026-12-14T15:00:00Z"), PaymentMethod::card),
                makeSale({productLine(bread, 10)}, instantAt("2026-12-14T13:00:00Z"), PaymentMethod::card)});
    auto* screen =
        new MinimarketBestSellersScreen(shell.window->shell(), ReportRange::day(QDate(2026, 12, 14)));
    shell.navigator().push(screen);
    finish(screen->refreshed());

    // Copies a table's model as text, row by row, so that the comparisons below check the row
    // order and the number of columns too.
    const auto cells = [&](const char* table) {
        std::vector<std::vector<QString>> rows;
        QAbstractItemModel* model = shell.find<QTableView>(QString::fromLatin1(table))->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            std::vector<QString> row;
            for (int c = 0; c < model->columnCount(); ++c) {
                row.push_back(model->index(r, c).data().toString());
            }
            rows.push_back(row);
        }
        return rows;
    };
    using Rows = std::vector<std::vector<QString>>;
    // Shares are of the 8000 sold in all, with the 1000 typed by hand included: 5000 is 62,5 % and
    // 2000 is 25,0 %. The hand-typed line has no row of its own.
    EXPECT_EQ(cells("byAmountTable"), (Rows{{"Queso", "0,500 kg", "$5.000", "62,5 %"},
                                            {"Pan amasado", "10 un.", "$2.000", "25,0 %"}}));
    // Bread goes first with 10 units, although the cheese line holds the larger raw number, 500
    // grams.
    EXPECT_EQ(cells("byQuantityTable"), (Rows{{"Pan amasado", "10 un.", "$2.000", "25,0 %"},
                                              {"Queso", "0,500 kg", "$5.000", "62,5 %"}}));
    EXPECT_EQ(cells("unsoldTable"), (Rows{{"Té", "4 un."}}));
    EXPECT_EQ(shell.find<QLabel>("bestSellersStatusLabel")->text(), "Ventas brutas del período: $8.000");
}
