/*
 * Checks the daily and monthly reports from the hub down to the sale behind a figure. Sales are
 * stored first, then a report screen is opened and loaded, and the helpers turn its rows, cards
 * and labels into plain texts to compare. The expected amounts rest on three rules: a sale belongs
 * to its local day in Santiago, cancelled sales do not count, and cash is rounded to tens while
 * gross, net and tax keep the exact sum. The last tests cancel sales while a report is open, and
 * its figures must follow the shared sales model.
 */
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_monthly_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_reports_screen.h"
#include "minimarket/presentation/screens/reports/report_group_model.h"
#include "minimarket/presentation/screens/sales/sale_list_model.h"
#include "minimarket/presentation/screens/sales_screen_support.h"
#include "screens/components/menu_card.h"
#include "support/sale_test_data.h"
#include "support/store_test_data.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A report row as shown: title, subtitle, amount.
using ReportRow = std::vector<QString>;

std::vector<ReportRow> reportRows(ShellFixture& shell) {
    QAbstractItemModel* model = shell.find<QListView>("reportList")->model();
    std::vector<ReportRow> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The three texts of a row are roles of a single column, so they are read from the model
        // and not from what the delegate paints.
        rows.push_back({index.data(Qt::DisplayRole).toString(),
                        index.data(ReportGroupModel::SubtitleRole).toString(),
                        index.data(ReportGroupModel::TrailingRole).toString()});
    }
    return rows;
}

// The five figures of an open report detail, in the order "Total Cobrado", "Ventas brutas", "Redondeo",
// "Neto", "IVA (19%)", each as label and value.
std::vector<std::pair<QString, QString>> summaryCards(ShellFixture& shell) {
    std::vector<std::pair<QString, QString>> cards;
    for (const char* name : {"chargedCard", "grossCard", "roundingCard", "netCard", "taxCard"}) {
        // Searches the current screen alone, so a card of the same name elsewhere in the window
        // cannot be taken for it.
        auto* card = shell.current()->findChild<QFrame*>(QString::fromLatin1(name));
        if (card == nullptr) {
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns one. The failure is recorded here and the shorter list makes the caller's
            // comparison fail as well.
            ADD_FAILURE() << "no " << name;
            return cards;
        }
        cards.emplace_back(card->findChild<QLabel*>("summaryLabel")->text(),
                           card->findChild<QLabel*>("summaryValue")->text());
    }
    return cards;
}

// The values of the cards alone, for tests that take the labels as given. The order is the one in
// which summaryCards() reads them: charged, gross, rounding, net, tax.
std::vector<QString> figureValues(ShellFixture& shell) {
    std::vector<QString> values;
    for (const auto& [label, value] : summaryCards(shell)) {
        values.push_back(value);
    }
    return values;
}

QString labelText(ShellFixture& shell, const char* objectName) {
    auto* label = shell.current()->findChild<QLabel*>(QString::fromLatin1(objectName));
    // A missing label gives a text that no screen is expected to show, so the comparison fails
    // with a readable message instead of a crash.
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

// Sales around local midnight in Santiago (UTC-3 in December), newest first when stored.
std::vector<Sale> midnightSales() {
    // The two cash amounts round in opposite directions: 1 236 is charged as 1 240, and 1 235 as 1
    // 230, because a final 5 goes down. Card and transfer amounts stay as they are. The first
    // three sales lie close to each other in UTC but fall on two local days.
    return {
        cancelled(saleAt("2026-12-15T03:10:00Z", PaymentMethod::card, 5000)), // 15 Dec 00:10, cancelled
        saleAt("2026-12-15T02:30:00Z", PaymentMethod::cash, 1236),            // 14 Dec 23:30
        saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 1000),            // 14 Dec 12:00
        saleAt("2026-12-14T02:59:00Z", PaymentMethod::transfer, 700),         // 13 Dec 23:59
        saleAt("2026-11-30T12:00:00Z", PaymentMethod::cash, 1235),            // 30 Nov 09:00
    };
}

class MinimarketReportsScreensTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so every test starts with its own window
    // and store.
    ShellFixture shell{ShellFixture::Store::onboarded};
};

TEST_F(MinimarketReportsScreensTest, HubOpensTheDailyAndMonthlyReports) {
    shell.navigator().push(new MinimarketReportsScreen(shell.window->shell()));
    // Lets the pushed screen be laid out before the sizes of its cards are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Reportes");
    struct Case {
        const char* card;
        const char* cardTitle;
        const char* screen;
        const char* screenTitle;
    };
    const Case cases[] = {
        {"dailyReportCard", "Reporte Diario", "minimarketDailyReportsScreen", "Reporte Diario"},
        {"monthlyReportCard", "Reporte Mensual", "minimarketMonthlyReportsScreen", "Reporte Mensual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        auto* card = shell.find<MenuCard>(c.card);
        EXPECT_EQ(card->title(), c.cardTitle);
        EXPECT_EQ(card->width(), card->height());
        QTest::mouseClick(card, Qt::LeftButton);
        ASSERT_TRUE(showsScreen(shell, c.screen));
        EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), c.screenTitle);
        // The next card can only be clicked once the hub is back in front, hence the wait that
        // follows.
        shell.navigator().back();
        ASSERT_TRUE(showsScreen(shell, "minimarketReportsScreen"));
    }
}

TEST_F(MinimarketReportsScreensTest, HubCardsAreThreeToARowInAWideWindowAndTwoOtherwise) {
    shell.navigator().push(new MinimarketReportsScreen(shell.window->shell()));
    for (const auto& [windowWidth, columns] : {std::pair(1000, 3), std::pair(560, 2)}) {
        shell.window->resize(windowWidth, 700);
        // The new size reaches the grid through the event loop. Positions read at once would still
        // be those of the old width.
        QTest::qWait(20);
        // The cards are square and as large as the grid allows; the third card starts the second row only
        // when two go to a row.
        auto* daily = shell.find<MenuCard>("dailyReportCard");
        auto* third = shell.find<MenuCard>("bestSellersCard");
        EXPECT_EQ(shell.find<MenuCard>("monthlyReportCard")->height(), daily->width()) << windowWidth;
        EXPECT_EQ(shell.find<MenuCard>("monthlyReportCard")->y(), daily->y()) << windowWidth;
        EXPECT_EQ(third->y() == daily->y(), columns == 3) << windowWidth;
        // Guards the comparisons above, which would also hold for cards that had collapsed to no
        // size at all.
        EXPECT_GT(daily->width(), 100) << windowWidth;
    }
}

TEST_F(MinimarketReportsScreensTest, DailyRowsFallOnLocalDaysWithoutCancelledSales) {
    storeSales(shell.store(), midnightSales());
    openLoaded<MinimarketDailyReportsScreen>(shell);
    // 14 December is 1 240 in cash plus 1 000 by card. 15 December has no row because its only
    // sale is cancelled, and 30 November shows the 1 230 charged for 1 235.
    EXPECT_EQ(reportRows(shell), (std::vector<ReportRow>{
                                     {"LUNES, 14 DE DICIEMBRE DE 2026", "2 ventas finalizadas", "$2.240"},
                                     {"DOMINGO, 13 DE DICIEMBRE DE 2026", "1 venta finalizada", "$700"},
                                     {"LUNES, 30 DE NOVIEMBRE DE 2026", "1 venta finalizada", "$1.230"},
                                 }));
}

TEST_F(MinimarketReportsScreensTest, MonthlyRowsFallOnLocalMonthsWithoutCancelledSales) {
    std::vector<Sale> sales = midnightSales();
    // 1 Dec 00:30 UTC is still 30 Nov locally.
    sales.push_back(saleAt("2026-12-01T00:30:00Z", PaymentMethod::card, 500));
    storeSales(shell.store(), sales);
    openLoaded<MinimarketMonthlyReportsScreen>(shell);
    // December adds the 700 of the 13th to the 2 240 of the 14th, which makes 2 940 in three
    // sales. November is 1 230 + 500 = 1 730, and would be 1 230 if the added sale were counted by
    // its UTC date.
    EXPECT_EQ(reportRows(shell), (std::vector<ReportRow>{
                                     {"DICIEMBRE DE 2026", "3 ventas finalizadas", "$2.940"},
                                     {"NOVIEMBRE DE 2026", "2 ventas finalizadas", "$1.730"},
                                 }));
}

TEST_F(MinimarketReportsScreensTest, DailyDetailShowsTheProfitAndTheLinesWithoutACost) {
    // Arroz at 1 190 costing 600 (net 1 000); Chicle without a cost; a free line.
    ProductFields costed = productFields(QStringLiteral("Arroz"));
    costed.salePrice = Money{1190};
    costed.costPesos = 600;
    const Product rice = shell.store().products()->insert(Product(costed));
    const Product gum = shell.store().products()->insert(makeProduct(QStringLiteral("Chicle")));
    const Instant at = instantAt("2026-12-14T15:00:00Z");
    // Two sales five minutes apart around local noon, so both are on the same day. Paid by card,
    // they bring no rounding into the figures.
    storeSales(shell.store(), {makeSale({productLine(rice, 2), productLine(gum, 1)}, at, PaymentMethod::card),
                               makeSale({productLine(gum, 2), customLine(QStringLiteral("Bolsa"), 50)},
                                        at + std::chrono::minutes(5), PaymentMethod::card)});
    openLoaded<MinimarketDailyReportsScreen>(shell);
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    // Reads the value of one named card. The card must exist, as the result of the search is used
    // unchecked.
    const auto value = [&](const char* card) {
        return shell.current()
            ->findChild<QFrame*>(QString::fromLatin1(card))
            ->findChild<QLabel*>("summaryValue")
            ->text();
    };
    // Gross 2 380 + 1 000 + 2 000 + 50 = 5 430, net 4 563; cost 1 200 for the rice alone.
    EXPECT_EQ(value("costCard"), "$1.200");
    // The profit takes the whole net, including lines without a cost: 4 563 - 1 200 = 3 363.
    EXPECT_EQ(value("profitCard"), "$3.363");
    // The margin looks at the costed lines alone: Arroz brings 2 000 net for 1 200, so 800 / 2 000
    // = 40 %. Over the whole net it would be about 74 %. The three lines without a cost are Chicle
    // in each sale and the free line.
    EXPECT_EQ(labelText(shell, "marginLabel"), "Margen: 40,0 % · 3 líneas sin costo");
}

TEST_F(MinimarketReportsScreensTest, DailyDetailShowsTheFiguresAndSalesOfTheDay) {
    storeSales(shell.store(), midnightSales());
    openLoaded<MinimarketDailyReportsScreen>(shell);
    // The first row is 14 December, since the cancelled sale of the 15th leaves that day without
    // one.
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "14/12/2026");
    // Charged is 1 240 + 1 000 and gross 1 236 + 1 000, and the rounding is their difference. The
    // net is 2 236 / 1,19 = 1 878,99, rounded to 1 879, and the tax is what remains: 2 236 - 1 879
    // = 357.
    EXPECT_EQ(summaryCards(shell), (std::vector<std::pair<QString, QString>>{
                                       {"Total Cobrado", "$2.240"},
                                       {"Ventas brutas", "$2.236"},
                                       {"Redondeo", "$4"},
                                       {"Neto", "$1.879"},
                                       {"IVA (19%)", "$357"},
                                   }));
    EXPECT_EQ(labelText(shell, "reportDetailHeading"), "DETALLE DE VENTAS (2)");

    auto* list = shell.current()->findChild<QListView*>("daySalesList");
    ASSERT_NE(list, nullptr);
    auto* model = qobject_cast<SaleListModel*>(list->model());
    ASSERT_EQ(model->rowCount(), 2);
    // Newest first, with the amount charged as the title: 1 240 after rounding, not the 1 236 of
    // the lines.
    EXPECT_EQ(model->rowAt(0).title, "$1.240");
    EXPECT_EQ(model->rowAt(0).subtitle, "23:30 · Efectivo");
    EXPECT_EQ(model->rowAt(0).icon, "receipt");
    EXPECT_TRUE(model->rowAt(0).chevron);
    EXPECT_EQ(model->rowAt(1).title, "$1.000");
    EXPECT_EQ(model->rowAt(1).subtitle, "12:00 · Tarjeta");

    // The second row is the card sale, and the payment method on the screen that opens shows that
    // the right one was passed on.
    clickRow(list, 1);
    ASSERT_TRUE(showsScreen(shell, "minimarketSaleDetailScreen"));
    EXPECT_EQ(shell.current()->findChild<QLabel*>("methodValue")->text(), "Tarjeta");
}

TEST_F(MinimarketReportsScreensTest, MonthlyDetailShowsTheFiguresOfTheMonth) {
    storeSales(shell.store(), midnightSales());
    openLoaded<MinimarketMonthlyReportsScreen>(shell);
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "monthlyReportDetailScreen"));
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "DICIEMBRE 2026");
    // Gross 2 936: net 2 467.2 rounds to 2 467.
    EXPECT_EQ(figureValues(shell), (std::vector<QString>{"$2.940", "$2.936", "$4", "$2.467", "$469"}));
    EXPECT_EQ(labelText(shell, "reportDetailHeading"), "RESUMEN MENSUAL (3 VENTAS)");
    EXPECT_EQ(labelText(shell, "monthlyNoteLabel"),
              "Nota: El detalle por venta individual se encuentra en el Reporte Diario.");
    // The month has no list of sales at all, which is why the note points to the daily report.
    EXPECT_EQ(shell.current()->findChild<QListView*>(), nullptr);
}

TEST_F(MinimarketReportsScreensTest, DetailFiguresOfWorkedDays) {
    struct Case {
        const char* name;
        std::vector<Sale> sales;
        std::vector<QString> figures; // charged, gross, rounding, net, tax
    };
    // In the third case 1 235 and 1 234 are both charged as 1 230, so the rounding is -5 - 4 = -9,
    // and the net is 2 469 / 1,19 = 2 074,8, shown as 2 075. In the last, 10 / 1,19 = 8,4 gives a
    // net of 8 and leaves 2 for the tax. Its sales are not in cash, so the amounts of 5 stay
    // unrounded.
    const Case cases[] = {
        {"one card sale of 11 900",
         {saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 11'900)},
         {"$11.900", "$11.900", "$0", "$10.000", "$1.900"}},
        {"cash 1 236 and card 1 000",
         {saleAt("2026-12-14T16:00:00Z", PaymentMethod::cash, 1236),
          saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 1000)},
         {"$2.240", "$2.236", "$4", "$1.879", "$357"}},
        {"roundings down add up to a negative amount",
         {saleAt("2026-12-14T16:00:00Z", PaymentMethod::cash, 1235),
          saleAt("2026-12-14T15:00:00Z", PaymentMethod::cash, 1234)},
         {"$2.460", "$2.469", "$-9", "$2.075", "$394"}},
        {"two sales of 5, worked out on their sum",
         {saleAt("2026-12-14T16:00:00Z", PaymentMethod::transfer, 5),
          saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 5)},
         {"$10", "$10", "$0", "$8", "$2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sales of a case share one local day, so the day and its month must show the same
        // five figures.
        for (const bool monthly : {false, true}) {
            // A new store for each pass. In a shared one, the sales of earlier passes would add to
            // the figures.
            ShellFixture fresh(ShellFixture::Store::onboarded);
            storeSales(fresh.store(), c.sales);
            if (monthly) {
                openLoaded<MinimarketMonthlyReportsScreen>(fresh);
            } else {
                openLoaded<MinimarketDailyReportsScreen>(fresh);
            }
            clickRow(fresh.find<QListView>("reportList"), 0);
            ASSERT_TRUE(
                showsScreen(fresh, monthly ? "monthlyReportDetailScreen" : "dailyReportDetailScreen"));
            EXPECT_EQ(figureValues(fresh), c.figures) << (monthly ? "monthly" : "daily");
        }
    }
}

TEST_F(MinimarketReportsScreensTest, NothingToReportSaysSo) {
    struct Case {
        const char* name;
        std::vector<Sale> sales;
    };
    // Cancelled sales are in the store but give no rows, so the screens must show the same message
    // as for an empty store.
    const Case cases[] = {
        {"no sales", {}},
        {"only cancelled sales",
         {cancelled(saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 1000)),
          cancelled(saleAt("2026-11-14T15:00:00Z", PaymentMethod::cash, 1000))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture fresh(ShellFixture::Store::onboarded);
        storeSales(fresh.store(), c.sales);
        openLoaded<MinimarketDailyReportsScreen>(fresh);
        EXPECT_EQ(fresh.find<QLabel>("messageLabel")->text(), "No hay ventas para generar reportes.");
        EXPECT_TRUE(fresh.find<QLabel>("messageLabel")->isVisible());
        fresh.navigator().back();
        openLoaded<MinimarketMonthlyReportsScreen>(fresh);
        // Searched in the current screen, because the daily screen just left has a label of the
        // same name.
        EXPECT_EQ(fresh.current()->findChild<QLabel*>("messageLabel")->text(),
                  "No hay ventas para generar reportes.");
    }
}

TEST_F(MinimarketReportsScreensTest, AFailedLoadShowsTheError) {
    storeSales(shell.store(), midnightSales());
    // Dropped after the sales are stored, so the store opens as usual and the failure first
    // appears when the report loads them.
    execSql(shell.store(), "DROP TABLE sale_lines");
    openLoaded<MinimarketDailyReportsScreen>(shell);
    ASSERT_TRUE(salesModel(shell).errorMessage().has_value());
    auto* message = shell.find<QLabel>("messageLabel");
    EXPECT_TRUE(message->isVisible());
    // The model's words stay its own; nobody foresaw a missing table, so its text is shown as it is.
    EXPECT_EQ(message->text(), "Error: " + *salesModel(shell).errorMessage());
    EXPECT_EQ(message->text(), "Error: no such table: sale_lines");
}

TEST_F(MinimarketReportsScreensTest, ListsAndDetailsFollowTheSalesModel) {
    const Sale lastOfItsDay = saleAt("2026-12-15T12:00:00Z", PaymentMethod::card, 3000);
    std::vector<Sale> sales = midnightSales();
    // Put in front to keep the list newest first. At 09:00 local time on the 15th it gives that
    // day a sale that counts, next to the cancelled one.
    sales.insert(sales.begin(), lastOfItsDay);
    storeSales(shell.store(), sales);
    openLoaded<MinimarketDailyReportsScreen>(shell);
    // One row each for 15, 14 and 13 December and 30 November, so the 14th is now at index 1.
    ASSERT_EQ(reportRows(shell).size(), 4u);
    clickRow(shell.find<QListView>("reportList"), 1); // 14 December: cash 1 236 and card 1 000
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    ASSERT_EQ(figureValues(shell).at(0), "$2.240");

    // The card sale is cancelled from its own detail, opened from the day's list.
    clickRow(shell.current()->findChild<QListView*>("daySalesList"), 1);
    ASSERT_TRUE(showsScreen(shell, "minimarketSaleDetailScreen"));
    QTest::mouseClick(shell.current()->findChild<QPushButton*>("cancelSaleButton"), Qt::LeftButton);
    // The click returns with the dialog still open. It is looked up under the window, as it need
    // not be a child of the current screen.
    auto* dialog = shell.window->findChild<QDialog*>("saleCancellationDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("keepStockButton"), Qt::LeftButton);

    // Back on the day, the cancelled sale counts no more.
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    // Only the cash sale is left: 1 236 / 1,19 = 1 038,7, so the net is 1 039 and the tax 197.
    EXPECT_EQ(figureValues(shell), (std::vector<QString>{"$1.240", "$1.236", "$4", "$1.039", "$197"}));
    EXPECT_EQ(labelText(shell, "reportDetailHeading"), "DETALLE DE VENTAS (1)");
    auto* list = shell.current()->findChild<QListView*>("daySalesList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 1);

    // A day whose only sale is cancelled meanwhile has nothing left to count, and its list loses it.
    shell.navigator().back();
    ASSERT_TRUE(showsScreen(shell, "minimarketDailyReportsScreen"));
    // Row 0 is 15 December, which counts just the sale of 3 000.
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    // Cancelled through the model this time, so the open detail has to notice a change it did not
    // start. The task is kept in a variable until it is ready, and the wait runs the event loop
    // that it needs to go on.
    QCoro::Task<bool> cancelling =
        salesModel(shell).cancelSale(lastOfItsDay.id(), CancellationStockMode::kept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelling.isReady(); }));
    // The detail stays open with zeros when its day runs out of sales. The row disappears from the
    // list of days, which goes from four to three.
    EXPECT_EQ(figureValues(shell).at(0), "$0");
    EXPECT_EQ(labelText(shell, "reportDetailHeading"), "DETALLE DE VENTAS (0)");
    shell.navigator().back();
    ASSERT_TRUE(showsScreen(shell, "minimarketDailyReportsScreen"));
    ASSERT_EQ(reportRows(shell).size(), 3u);
    EXPECT_EQ(reportRows(shell)[0][0], "LUNES, 14 DE DICIEMBRE DE 2026");
}

TEST_F(MinimarketReportsScreensTest, TheMonthlyDetailFollowsTheSalesModel) {
    storeSales(shell.store(), midnightSales());
    openLoaded<MinimarketMonthlyReportsScreen>(shell);
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "monthlyReportDetailScreen"));
    ASSERT_EQ(labelText(shell, "reportDetailHeading"), "RESUMEN MENSUAL (3 VENTAS)");

    // 13 Dec 23:59, transfer of 700
    const Sale transfer = salesModel(shell).saleDetail(salesModel(shell).sales()[3]).sale.value();
    ASSERT_EQ(transfer.grossTotalPesos(), 700);
    QCoro::Task<bool> cancelling = salesModel(shell).cancelSale(transfer.id(), CancellationStockMode::kept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelling.isReady(); }));
    EXPECT_EQ(labelText(shell, "reportDetailHeading"), "RESUMEN MENSUAL (2 VENTAS)");
    // 2 940 less the transfer of 700. The heading is updated along with the figures, without
    // opening the report again.
    EXPECT_EQ(figureValues(shell).at(0), "$2.240");
}

} // namespace
