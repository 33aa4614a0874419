/*
 * Drives the sales list, the sale detail and the cancellation dialog in a window over a store of
 * the test's own, and checks what a cashier would see in Spanish, down to amounts, times and
 * notices. Sales are written straight into the store. An open list shows them once it loads again,
 * which happens on returning from the detail, on refresh and after a cancellation. The fixture's
 * helpers read the current screen through object names, so renaming a widget in a screen breaks
 * them. The last tests cover long lists and what is on view while a load is under way.
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/receipt_service.h"
#include "minimarket/presentation/screens/sales/minimarket_sale_detail_screen.h"
#include "minimarket/presentation/screens/sales/minimarket_sales_list_screen.h"
#include "minimarket/presentation/screens/sales/sale_cancellation_dialog.h"
#include "minimarket/presentation/screens/sales/sale_list_model.h"
#include "minimarket/presentation/screens/sales_screen_support.h"
#include "shell/notices.h"
#include "support/sale_test_data.h"
#include "support/store_test_data.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A list row as shown: icon, title, whether the title is struck through, subtitle.
struct ShownRow {
    std::string icon;
    QString title;
    bool struck = false;
    QString subtitle;
    // Lets EXPECT_EQ compare whole vectors of rows, order included.
    bool operator==(const ShownRow&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it to print rows when a
// comparison fails; without it the output would be raw bytes.
void PrintTo(const ShownRow& row, std::ostream* out) {
    *out << row.icon << " | " << row.title.toStdString() << (row.struck ? " (struck)" : "") << " | "
         << row.subtitle.toStdString();
}

// A summary row of the detail as shown: label and value.
using SummaryLine = std::pair<QString, QString>;
// A line row of the detail as shown: title, subtitle, amount.
using LineRow = std::vector<QString>;

class MinimarketSalesListScreenTest : public ::testing::Test {
protected:
    QListView* salesList() const { return shell.find<QListView>("salesList"); }
    // The cast gives null if the view is ever handed another kind of model, such as a proxy, and
    // the helpers below use the result unchecked.
    SaleListModel* listModel() const { return qobject_cast<SaleListModel*>(salesList()->model()); }

    // Takes the rows from the model and not from the painted view, so rows scrolled out of sight
    // are included.
    std::vector<ShownRow> shownRows() const {
        std::vector<ShownRow> rows;
        for (int i = 0; i < listModel()->rowCount(); ++i) {
            const SaleRow row = listModel()->rowAt(i);
            rows.push_back({std::string(row.icon), row.title, row.struckThrough, row.subtitle});
        }
        return rows;
    }

    // The detail of a sale, opened from its row of the list.
    void openDetailOfRow(int row) {
        clickRow(salesList(), row);
        // A failure here leaves this helper but not the calling test, which then runs on with the
        // list still on screen.
        ASSERT_TRUE(showsScreen(shell, "minimarketSaleDetailScreen"));
    }

    // Collects the label and value of the widgets whose object name ends in "Row", leaving out the
    // sale's own lines. Such a widget needs at least two labels, the caption before the value, so
    // a new one named this way with fewer would break the helper.
    std::vector<SummaryLine> summary() const {
        std::vector<SummaryLine> lines;
        for (QWidget* row : shell.current()->findChildren<QWidget*>()) {
            if (row->objectName().endsWith(QLatin1String("Row")) && row->objectName() != "saleLineRow") {
                const QList<QLabel*> texts = row->findChildren<QLabel*>();
                lines.emplace_back(texts.at(0)->text(), texts.at(1)->text());
            }
        }
        return lines;
    }

    // Looks the three labels up by name inside each line, so their place in the layout does not
    // matter. A renamed label would give a null pointer here.
    std::vector<LineRow> lineRows() const {
        std::vector<LineRow> rows;
        for (QWidget* row : shell.current()->findChildren<QWidget*>("saleLineRow")) {
            rows.push_back({row->findChild<QLabel*>("saleLineTitle")->text(),
                            row->findChild<QLabel*>("saleLineSubtitle")->text(),
                            row->findChild<QLabel*>("saleLineAmount")->text()});
        }
        return rows;
    }

    // Clicks the cancel button of the detail and waits for the dialog to be on screen. It uses
    // EXPECT since ASSERT cannot be used in a function that returns a value. On a timeout the
    // result may be null, which callers check before going on.
    SaleCancellationDialog* openCancellationDialog() {
        QTest::mouseClick(shell.current()->findChild<QPushButton*>("cancelSaleButton"), Qt::LeftButton);
        SaleCancellationDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = shell.window->findChild<SaleCancellationDialog*>();
            return dialog != nullptr && dialog->isVisible();
        }));
        return dialog;
    }

    ShellFixture shell{ShellFixture::Store::onboarded};
};

// An empty store gives a message in place of rows, and the refresh button stays within reach.
TEST_F(MinimarketSalesListScreenTest, NoStoredSalesSaysSo) {
    openLoaded<MinimarketSalesListScreen>(shell);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Ventas");
    EXPECT_TRUE(shell.find<QWidget>("refreshButton")->isVisible());
    auto* message = shell.find<QLabel>("messageLabel");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "No hay ventas.");
}

TEST_F(MinimarketSalesListScreenTest, RowsShowTheAmountLocalTimePaymentAndLines) {
    const Product flour = seedProduct(shell.store(), ProductSeed("Harina").price(1190).stock(10));
    storeSales(shell.store(),
               {
                   // 23:30 local on the 14th (UTC-3), stored on the 15th in UTC
                   saleAt("2026-12-15T02:30:00Z", PaymentMethod::cash, 1235),
                   saleAt("2026-12-14T20:00:00Z", PaymentMethod::card, 1235),
                   makeSale({productLine(flour, 2), customLine("Bolsa", 50), customLine("Hielo", 1500)},
                            instantAt("2026-12-14T13:05:00Z"), PaymentMethod::transfer),
                   cancelled(saleAt("2026-06-01T16:00:00Z", PaymentMethod::cash, 1236)),
               });
    openLoaded<MinimarketSalesListScreen>(shell);
    EXPECT_TRUE(salesList()->isVisible());
    // Rows are in order of time, while the numbers follow the order of storing. Cash of 1235 shows
    // as 1230 and cash of 1236 as 1240, but the card keeps its 1235. The third sale is 2 × 1190 +
    // 50 + 1500 = 3930. In June Santiago is four hours behind UTC, so 16:00 becomes 12:00. The
    // cancelled sale keeps its amount, struck through.
    EXPECT_EQ(shownRows(),
              (std::vector<ShownRow>{
                  {"receipt", "$1.230", false, "Venta N° 1 · 14/12/2026 23:30 · Efectivo · 1 línea"},
                  {"receipt", "$1.235", false, "Venta N° 2 · 14/12/2026 17:00 · Tarjeta · 1 línea"},
                  {"receipt", "$3.930", false, "Venta N° 3 · 14/12/2026 10:05 · Transferencia · 3 líneas"},
                  {"cancel", "$1.240", true, "Venta N° 4 · 01/06/2026 12:00 · Efectivo · 1 línea"},
              }));
}

// The sales here are handed straight to the detail screen and not stored, so the summary must come
// from the sale itself.
TEST_F(MinimarketSalesListScreenTest, DetailShowsTheSummaryAndLinesOfEachKindOfSale) {
    const Product cheese = seedProduct(
        shell.store(), ProductSeed("Queso gauda").type(ProductType::weighed).price(2000).stock(5000));
    const Product milk = seedProduct(shell.store(), ProductSeed("Leche").price(1090).stock(10));
    // One instant for the four cases: 23:30 on the 14th in Santiago, although the UTC date is the
    // 15th.
    const Instant at = instantAt("2026-12-15T02:30:00Z");
    struct Case {
        const char* name;
        Sale sale;
        std::vector<SummaryLine> summary;
        std::vector<LineRow> lines;
    };
    // Returns a copy with the cash handed over, for the one case that has change.
    const auto withReceived = [](Sale sale, std::int64_t received) {
        SaleFields fields = sale.fields();
        fields.cashReceivedPesos = received;
        return Sale(fields);
    };
    // The first case: 750 g at 2000 a kilo is 1500, plus 35 is 1535. Rounding takes 5 off, so 1530
    // is due and 2000 leaves 470. The second comes to 2200, where the rounding row still shows, as
    // $0, but the rows for cash received and change are left out. Card and transfer sales have no
    // cash rows at all.
    const Case cases[] = {
        {"cash with change",
         withReceived(makeSale({productLine(cheese, 750), customLine("Bolsa", 35)}, at), 2000),
         {{"Fecha", "14/12/2026 23:30"},
          {"Método", "Efectivo"},
          {"Total exacto", "$1.535"},
          {"Redondeo", "$-5"},
          {"Total efectivo", "$1.530"},
          {"Efectivo recibido", "$2.000"},
          {"Vuelto", "$470"}},
         {{"Queso gauda", "Cant: 0,750 kg · $2.000", "$1.500"}, {"Bolsa", "Monto manual", "$35"}}},
        {"cash without received amount, no rounding",
         makeSale({productLine(milk, 2), customLine("Varios", 20)}, at),
         {{"Fecha", "14/12/2026 23:30"},
          {"Método", "Efectivo"},
          {"Total exacto", "$2.200"},
          {"Redondeo", "$0"},
          {"Total efectivo", "$2.200"}},
         {{"Leche", "Cant: 2 un. · $1.090", "$2.180"}, {"Varios", "Monto manual", "$20"}}},
        {"card",
         makeSale({productLine(milk, 1)}, at, PaymentMethod::card),
         {{"Fecha", "14/12/2026 23:30"}, {"Método", "Tarjeta"}, {"Total exacto", "$1.090"}},
         {{"Leche", "Cant: 1 un. · $1.090", "$1.090"}}},
        {"transfer",
         makeSale({customLine("Recarga", 5000)}, at, PaymentMethod::transfer),
         {{"Fecha", "14/12/2026 23:30"}, {"Método", "Transferencia"}, {"Total exacto", "$5.000"}},
         {{"Recarga", "Monto manual", "$5.000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so each screen is pushed, read and taken back before the
        // next. Events are run after both moves because the checks do not wait by themselves.
        shell.navigator().push(new MinimarketSaleDetailScreen(shell.window->shell(), c.sale));
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Detalle de Venta");
        EXPECT_EQ(summary(), c.summary);
        EXPECT_EQ(lineRows(), c.lines);
        EXPECT_EQ(shell.current()->findChild<QLabel*>("linesHeading")->text(), "Líneas");
        // The banner must not exist for a valid sale; being hidden would not be enough.
        EXPECT_EQ(shell.current()->findChild<QWidget*>("cancelledBanner"), nullptr);
        auto* cancel = shell.current()->findChild<QPushButton*>("cancelSaleButton");
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isVisible());
        EXPECT_EQ(cancel->text(), "Anular Venta");
        shell.navigator().back();
        QCoreApplication::processEvents();
    }
}

TEST_F(MinimarketSalesListScreenTest, CancelledSaleShowsTheBannerAndCannotBeCancelledAgain) {
    storeSales(shell.store(), {cancelled(saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 990))});
    openLoaded<MinimarketSalesListScreen>(shell);
    openDetailOfRow(0);
    auto* banner = shell.current()->findChild<QWidget*>("cancelledBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->findChild<QLabel*>("cancelledLabel")->text(), "Venta anulada");
    // The button is missing altogether, not merely disabled, so a cancelled sale offers no way
    // into the dialog.
    EXPECT_EQ(shell.current()->findChild<QPushButton*>("cancelSaleButton"), nullptr);
    // The third row, after date and method. The card sale has no rounding, so 990 stays as it is.
    EXPECT_EQ(summary().at(2), SummaryLine("Total exacto", "$990"));
}

TEST_F(MinimarketSalesListScreenTest, TheDetailShowsTheSaleNumberAndReprintsItsReceipt) {
    storeSales(shell.store(), {saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 990),
                               cancelled(saleAt("2026-12-14T16:00:00Z", PaymentMethod::cash, 1990))});
    QTemporaryDir folder;
    auto& receipts = shell.registry->get<ReceiptService>();
    // Changes the destination and folder on a copy of the current settings, so the others keep
    // their values. It has to be saved before the reprint below, which then writes a PDF into the
    // temporary folder and needs no printer.
    ReceiptSettings settings = receipts.settings();
    settings.destination = ReceiptDestination::pdf;
    settings.pdfFolder = folder.path();
    receipts.saveSettings(settings);
    openLoaded<MinimarketSalesListScreen>(shell);
    // Row 0 is the sale of 16:00, the later one. It was stored second, hence number 2 on the label
    // and in the file name, and it is the cancelled one.
    openDetailOfRow(0);
    EXPECT_EQ(shell.current()->findChild<QLabel*>("saleNumberLabel")->text(), "Venta N° 2");

    QTest::mouseClick(shell.current()->findChild<QPushButton*>("reprintButton"), Qt::LeftButton);
    const QString pdf = folder.filePath("venta_2.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.notices().text().startsWith("Comprobante guardado"); }));
    // Reads the text out of the PDF with the pdftotext program, where "-" sends it to standard
    // output. The program has to be installed: without it the wait returns false and the test
    // fails.
    QProcess pdftotext;
    pdftotext.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The receipt of a cancelled sale must open with the mark, before anything else on the page.
    EXPECT_TRUE(text.trimmed().startsWith("ANULADA")) << text.toStdString();
    EXPECT_TRUE(text.contains("Venta N° 2")) << text.toStdString();
}

TEST_F(MinimarketSalesListScreenTest, CancellingFromTheDetailMarksTheSaleInTheList) {
    struct Case {
        const char* button;
        CancellationStockMode mode;
        std::int64_t stockAfter;
    };
    // The product starts with 10 in stock and storing the sale takes none away. Keeping the stock
    // therefore leaves 10, and restoring adds the 3 sold to make 13.
    const Case cases[] = {
        {"keepStockButton", CancellationStockMode::kept, 10},
        {"restoreStockButton", CancellationStockMode::restored, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case cancels its sale for good, so it gets a window and store of its own. The
        // helpers of the fixture look at the shared shell, which is why their steps are written
        // out here for this one.
        ShellFixture fresh(ShellFixture::Store::onboarded);
        const Product milk = seedProduct(fresh.store(), ProductSeed("Leche").price(1000).stock(10));
        const Sale sale =
            makeSale({productLine(milk, 3)}, instantAt("2026-12-14T15:00:00Z"), PaymentMethod::card);
        storeSales(fresh.store(), {sale});
        auto& products = fresh.registry->get<MinimarketProductController>();
        // The product list as it stood before the cancellation.
        QCoro::Task<> loading = products.load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loading.isReady(); }));

        openLoaded<MinimarketSalesListScreen>(fresh);
        clickRow(fresh.find<QListView>("salesList"), 0);
        ASSERT_TRUE(showsScreen(fresh, "minimarketSaleDetailScreen"));
        QTest::mouseClick(fresh.current()->findChild<QPushButton*>("cancelSaleButton"), Qt::LeftButton);
        SaleCancellationDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = fresh.window->findChild<SaleCancellationDialog*>();
            return dialog != nullptr && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitleLabel")->text(), "Anular venta");
        EXPECT_EQ(dialog->findChild<QLabel*>("questionLabel")->text(),
                  "¿Qué desea hacer con el stock de los productos?");
        QTest::mouseClick(dialog->findChild<QPushButton*>(c.button), Qt::LeftButton);

        // A successful cancellation closes the detail by itself; the test does not go back.
        ASSERT_TRUE(showsScreen(fresh, "minimarketSalesListScreen"));
        // The list loads again on return, and reading the rows before that ends could show the
        // sale as it was.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !salesModel(fresh).isLoading(); }));
        EXPECT_EQ(fresh.notices().text(), "Venta anulada");
        EXPECT_EQ(fresh.notices().kind(), NoticeKind::success);
        auto* model = qobject_cast<SaleListModel*>(fresh.find<QListView>("salesList")->model());
        // The stored sale is changed in place; a cancellation adds no second row.
        ASSERT_EQ(model->rowCount(), 1);
        const SaleRow row = model->rowAt(0);
        EXPECT_EQ(row.icon, "cancel");
        EXPECT_EQ(row.title, "$3.000");
        EXPECT_TRUE(row.struckThrough);
        // The list row does not tell what was done with the stock, so the mode is read from the
        // sale's detail.
        const MinimarketSalesController::SaleDetail detail = salesModel(fresh).saleDetail(model->saleAt(0));
        ASSERT_TRUE(detail.sale.has_value());
        EXPECT_EQ(detail.sale->cancellationStockMode(), c.mode);
        // Checks the stock in the store itself, apart from what the controller holds in memory.
        EXPECT_EQ(storedStock(fresh.store(), milk.id()), c.stockAfter);
        // The product lists were reloaded after the cancellation, so they show the stock as it is now.
        ASSERT_EQ(products.products().size(), 1u);
        EXPECT_EQ(products.products()[0].stockOnHand(), c.stockAfter);
    }
}

TEST_F(MinimarketSalesListScreenTest, CancelInTheDialogChangesNothing) {
    storeSales(shell.store(), {saleAt("2026-12-14T15:00:00Z", PaymentMethod::cash, 1000)});
    openLoaded<MinimarketSalesListScreen>(shell);
    openDetailOfRow(0);
    // Kept to check below that the very same screen is still open, and not a new one of the same
    // kind.
    Screen* detail = shell.current();
    SaleCancellationDialog* dialog = openCancellationDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    // There is no event to wait for when nothing should happen, so this leaves a moment for an
    // unwanted notice or screen change to turn up.
    QTest::qWait(50);
    EXPECT_EQ(shell.current(), detail);
    EXPECT_FALSE(shell.notices().isShowing());
    // Asks the store and not the screen, so a cancellation written without any visible sign would
    // be noticed.
    EXPECT_FALSE(shell.store().sales()->listRecent().at(0).cancelledAt().has_value());
}

TEST_F(MinimarketSalesListScreenTest, AFailedCancellationShowsTheModelsErrorAndKeepsTheDetailOpen) {
    const Sale sale = saleAt("2026-12-14T15:00:00Z", PaymentMethod::cash, 1000);
    storeSales(shell.store(), {sale});
    openLoaded<MinimarketSalesListScreen>(shell);
    openDetailOfRow(0);
    Screen* detail = shell.current();
    // Cancelled meanwhile from elsewhere: the detail still shows the sale it was handed.
    shell.store().sales()->updateSale(cancelled(sale));

    SaleCancellationDialog* dialog = openCancellationDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("restoreStockButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.notices().isShowing(); }));
    // The model holds the name of the error, and the notice carries the sentence for the cashier.
    // Both are checked, as the screen has to turn one into the other.
    EXPECT_EQ(salesModel(shell).errorMessage(), "SaleAlreadyCancelledException");
    EXPECT_EQ(shell.notices().text(), "Esta venta ya estaba anulada.");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    // On failure the detail stays, unlike after a successful cancellation, which returns to the
    // list.
    EXPECT_EQ(shell.current(), detail);
}

TEST_F(MinimarketSalesListScreenTest, ReturningFromTheDetailReloadsTheList) {
    storeSales(shell.store(), {saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 1000)});
    openLoaded<MinimarketSalesListScreen>(shell);
    openDetailOfRow(0);
    // Stored while the detail covers the list, so the second row can come from nowhere but a new
    // load.
    storeSales(shell.store(), {saleAt("2026-12-14T16:00:00Z", PaymentMethod::card, 2500)});
    shell.navigator().back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel()->rowCount() == 2; }));
    // The sale of 16:00 is later than the first one and so goes on top.
    EXPECT_EQ(listModel()->rowAt(0).title, "$2.500");
}

TEST_F(MinimarketSalesListScreenTest, TheKeyboardWalksTheRowsAndOpensOneWithEnterOrSpace) {
    storeSales(shell.store(), {saleAt("2026-12-14T15:00:00Z", PaymentMethod::card, 1000),
                               saleAt("2026-12-14T16:00:00Z", PaymentMethod::cash, 2500)});
    openLoaded<MinimarketSalesListScreen>(shell);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        salesList()->setFocus(Qt::TabFocusReason);
        // The window system may grant the focus a little later, and keys sent before that might
        // not reach the list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return salesList()->hasFocus(); }));
        // Both rounds start from the top row. The first one leaves the second row current, where
        // Down would have nowhere to go.
        salesList()->setCurrentIndex(listModel()->index(0, 0));
        QTest::keyClick(salesList(), Qt::Key_Down);
        EXPECT_EQ(salesList()->currentIndex().row(), 1);
        QTest::keyClick(salesList(), key);
        ASSERT_TRUE(showsScreen(shell, "minimarketSaleDetailScreen"));
        // The second row, the older sale.
        const QList<QLabel*> labels = shell.current()->findChildren<QLabel*>();
        // Searches the labels for the amount, as the 1000 is what tells this sale from the newer
        // one of 2500.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [](const QLabel* label) { return label->text() == "$1.000"; }));
        shell.navigator().back();
        // The list must be back on screen before the next round gives it the focus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return salesList()->isVisible(); }));
    }
}

TEST_F(MinimarketSalesListScreenTest, RefreshReloadsTheList) {
    openLoaded<MinimarketSalesListScreen>(shell);
    storeSales(shell.store(), {saleAt("2026-12-14T16:00:00Z", PaymentMethod::card, 2500)});
    QTest::mouseClick(shell.find<QWidget>("refreshButton"), Qt::LeftButton);
    // The list opened empty with its message, so this also checks that the list takes the
    // message's place once there is a row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return salesList()->isVisible() && listModel()->rowCount() == 1; }));

    storeSales(shell.store(), {saleAt("2026-12-14T17:00:00Z", PaymentMethod::card, 3500)});
    // The F5 key has to do the same as the button, with the list as the widget that receives it.
    QTest::keyClick(salesList(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return salesList()->isVisible() && listModel()->rowCount() == 2; }));
}

TEST_F(MinimarketSalesListScreenTest, AHundredThousandSalesOpenWithoutAWidgetPerSale) {
    constexpr int count = 100'000;
    std::vector<Sale> sales;
    sales.reserve(count);
    const Instant first = instantAt("2024-01-01T12:00:00Z");
    for (int i = 0; i < count; ++i) {
        SaleFields fields = saleAt("2024-01-01T12:00:00Z", PaymentMethod::card, 1000 + i).fields();
        // Ten minutes apart, which spreads the sales over nearly two years with no two at the same
        // time. The last one made is the newest.
        fields.occurredAt = first + std::chrono::minutes(10 * i);
        sales.emplace_back(std::move(fields));
    }
    storeSales(shell.store(), sales);

    auto* screen = openLoaded<MinimarketSalesListScreen>(shell);
    ASSERT_EQ(listModel()->rowCount(), count);
    EXPECT_TRUE(salesList()->isVisible());
    // The newest sale is the top row in sight, once the first slice of rows is laid out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return salesList()->indexAt(QPoint(10, 10)).row() == 0; }));
    // The newest sale was made with i = 99,999, so its amount is 1000 + 99,999 = 100,999.
    EXPECT_EQ(listModel()->rowAt(0).title, "$100.999");
    // With a widget for each sale there would be a hundred thousand here. The limit leaves room
    // for the screen's fixed parts.
    EXPECT_LT(screen->findChildren<QWidget*>().size(), 100);
}

// While the sales are read again in full, the newest of them stay on screen under a thin bar.
TEST_F(MinimarketSalesListScreenTest, TheNewestSalesShowWhileTheRestAreRead) {
    std::vector<Sale> sales;
    const Instant first = instantAt("2026-12-01T12:00:00Z");
    for (int i = 0; i < 150; ++i) {
        SaleFields fields = saleAt("2026-12-01T12:00:00Z", PaymentMethod::card, 1000 + i).fields();
        // One minute apart, with amounts from 1000 to 1149, so the amount tells which sale a row
        // shows.
        fields.occurredAt = first + std::chrono::minutes(i);
        sales.emplace_back(std::move(fields));
    }
    storeSales(shell.store(), sales);
    openLoaded<MinimarketSalesListScreen>(shell);
    // Written behind the kept list's back: the next load reads the file again.
    shell.store().connection().exec("UPDATE sales SET gross_total_pesos = 999 WHERE rowid = 1");

    // No events run between this call and the checks that follow, so they see the screen in the
    // middle of the load. The task is kept in order to wait for it further down.
    QCoro::Task<> loading = salesModel(shell).loadSales();
    ASSERT_TRUE(salesModel(shell).isLoading());
    // isVisibleTo asks whether the widget would show along with the screen, so the answer does not
    // depend on the window itself being displayed.
    EXPECT_TRUE(salesList()->isVisibleTo(shell.current()));
    EXPECT_TRUE(shell.find<QWidget>("stillLoadingBar")->isVisibleTo(shell.current()));
    // The newest 100 of the 150 stay, from 1149 down to 1050, and the older 50 are gone until the
    // load ends.
    ASSERT_EQ(listModel()->rowCount(), 100);
    EXPECT_EQ(listModel()->rowAt(0).title, "$1.149");

    // Runs the event loop until the load has finished.
    QCoro::waitFor(std::move(loading));
    EXPECT_FALSE(shell.find<QWidget>("stillLoadingBar")->isVisibleTo(shell.current()));
    ASSERT_EQ(listModel()->rowCount(), 150);
    // The oldest sale was changed from 1000 to 999 in the file, so this amount shows that the rows
    // were read again and not taken from memory.
    EXPECT_EQ(listModel()->rowAt(149).title, "$999");
}

} // namespace
