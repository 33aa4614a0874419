/*
 * Works the cash drawer through the real window: opening with a float, sales, withdrawals,
 * cancellations, counting and closing. Tests press buttons and fill dialogs found by object name,
 * then compare the labels on screen with rows read straight from the database. Some steps call the
 * sales controller or a use case directly, to set up a state without passing through its screen.
 * The fixture starts with the till closed, and the tests rely on there being a single cash
 * session, since several queries do not say which one they mean.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/open_cash_session.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "minimarket/presentation/screens/sales/minimarket_sales_list_screen.h"
#include "minimarket/presentation/screens/sales/sale_cancellation_dialog.h"
#include "minimarket/presentation/screens/sales_screen_support.h"
#include "minimarket/presentation/screens/till/cash_movement_dialog.h"
#include "minimarket/presentation/screens/till/close_till_dialog.h"
#include "minimarket/presentation/screens/till/open_till_dialog.h"
#include "minimarket/presentation/screens/till/till_screen.h"
#include "shell/navigator.h"
#include "support/finish_task.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace {

// Gives the tests a window over a shop whose till is closed, along with helpers to find dialogs,
// type, click and query. Members are built in the order they are declared, which matters for the
// preferences and the shell at the end.
class TillScreenTest : public ::testing::Test {
protected:
    TillScreenTest() {
        // The constructor body runs after all members exist, so this clears the group once more,
        // including anything written while the shell was being made.
        QSettings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo")).remove(QStringLiteral("till"));
    }

    MinimarketTillController& till() { return shell.registry->get<MinimarketTillController>(); }
    MinimarketSalesController& sales() { return shell.registry->get<MinimarketSalesController>(); }

    TillScreen* openTillScreen() {
        auto* screen = new TillScreen(shell.window->shell());
        // The wait lets the event loop run, so that the screen is shown and its queued work is
        // handled before a test reads it.
        shell.navigator().push(screen);
        QTest::qWait(50);
        return screen;
    }

    // Searches below the window, so a dialog must be a descendant of it to be found. This works
    // because the press that opens a dialog returns while the dialog is still open. A failed wait
    // is recorded but does not stop the test, and the pointer is null if no such dialog exists,
    // hence the ASSERT_NE at the callers.
    template <typename Dialog> Dialog* waitForDialog() {
        Dialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = shell.window->findChild<Dialog*>();
            return dialog != nullptr && dialog->isVisible();
        }));
        return dialog;
    }

    static void fill(QWidget* dialog, const char* field, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        // Without clearing, the text would be added to what the field already holds: 20000 typed
        // after the initial 0 would read 020000.
        edit->clear();
        ShellFixture::type(edit, text);
    }
    static void press(QWidget* parent, const char* button) {
        auto* found = parent->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
        // Lets work that the click has queued run before the caller looks at the result.
        QCoreApplication::processEvents();
    }
    QString text(const char* label) const { return shell.find<QLabel>(label)->text(); }

    // Takes the first column of the first row, so a query has to return a row holding a number.
    // Reading the store directly checks what was written, apart from what the controllers report.
    std::int64_t sqlInteger(const char* sql) { return shell.store().connection().execAndGet(sql).getInt64(); }

    // Pictures for the documentation, only when asked for and on a real display.
    void picture(const char* name) {
        const QString folder = qEnvironmentVariable("BRENLO_SCREENSHOT_DIR");
        if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
            return;
        }
        QDir().mkpath(folder);
        QTest::qWait(400);
        const QPixmap grabbed = shell.window->screen()->grabWindow(shell.window->winId());
        EXPECT_TRUE(grabbed.save(QDir(folder).filePath(QString::fromLatin1(name))));
    }

    // Before the shell, whose till model reads the preferences as it is made.
    const bool _preferencesCleared = [] {
        QSettings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo")).remove(QStringLiteral("till"));
        return true;
    }();
    // Has to stay below _preferencesCleared: declared above it, the shell would be built before
    // the preferences are cleared.
    ShellFixture shell{ShellFixture::Store::tillClosed, QSize(1000, 760)};
};

// A day as a shop has it: open with $20.000, a cash sale with change, $5.000 out to a supplier, a sale
// cancelled, the count by denomination, the closing.
TEST_F(TillScreenTest, ADayIsOpenedWorkedAndClosedWithACountByDenomination) {
    openTillScreen();
    EXPECT_EQ(text("tillStateLabel"), "Caja cerrada");
    press(shell.window.get(), "openTillButton");
    auto* opening = waitForDialog<OpenTillDialog>();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->findChild<QLineEdit*>("openingFloatField")->text(), "0");
    fill(opening, "openingFloatField", "20000");
    press(opening, "confirmOpenTillButton");
    // Opening finishes some time after the click, so the labels are read once the controller
    // reports a session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return till().openSession().has_value(); }));
    EXPECT_TRUE(text("tillStateLabel").startsWith("Caja abierta desde "));
    EXPECT_EQ(text("openingFloatValue"), "$20.000");

    // A cash sale of $3.494 paid with $5.000: the drawer takes the $3.490 owed.
    sales().addCustomLine(QStringLiteral("Varios"), 3494);
    ASSERT_TRUE(finish(sales().finalize(PaymentMethod::cash, 5000)));
    sales().addCustomLine(QStringLiteral("Varios"), 1000);
    // No received amount is given, and the sale counts for its full $1.000 in the cash total.
    ASSERT_TRUE(finish(sales().finalize(PaymentMethod::cash, std::nullopt)));
    sales().addCustomLine(QStringLiteral("Varios"), 2500);
    ASSERT_TRUE(finish(sales().finalize(PaymentMethod::card, std::nullopt)));
    // All three sales belong to the open session, the card sale included, although it adds nothing
    // to the cash.
    ASSERT_EQ(sqlInteger("SELECT count(*) FROM sales WHERE cash_session_id IS NOT NULL"), 3);

    press(shell.window.get(), "cashOutButton");
    auto* movement = waitForDialog<CashMovementDialog>();
    ASSERT_NE(movement, nullptr);
    // The first try leaves the reason empty. The dialog keeps the amount, so the second try adds
    // just the reason.
    fill(movement, "movementAmountField", "5000");
    press(movement, "saveMovementButton");
    // No reason, no retiro.
    EXPECT_TRUE(movement->isVisible());
    EXPECT_EQ(movement->findChild<QLabel*>("refusalLabel")->text(), "Escribe el motivo.");
    fill(movement, "movementReasonField", "Proveedor de pan");
    press(movement, "saveMovementButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return till().movements().size() == 1; }));

    // The $1.000 sale is cancelled; its cash goes back out of the drawer.
    const SaleId cancelledId(
        QString::fromStdString(shell.store()
                                   .connection()
                                   .execAndGet("SELECT id FROM sales WHERE gross_total_pesos = 1000")
                                   .getString()));
    ASSERT_TRUE(finish(sales().cancelSale(cancelledId, CancellationStockMode::kept)));
    // The cancellation went through the sales controller, so the till is loaded again before its
    // figures are read.
    ASSERT_TRUE(finish(till().load()));
    picture("till_screen.png");

    // Cash sales are 3490 + 1000 = 4490, with the cancelled sale still included. Expected cash is
    // 20000 + 4490 - 5000 - 1000 = 18490; the $2.500 paid by card stays out of it.
    EXPECT_EQ(text("cashSalesValue"), "$4.490");
    EXPECT_EQ(text("cashOutValue"), "$5.000");
    EXPECT_EQ(text("cashReturnedValue"), "$1.000");
    EXPECT_EQ(text("expectedCashValue"), "$18.490");
    EXPECT_EQ(text("cardSalesValue"), "$2.500");
    // Cancelling does not lower the number of sales; it is counted separately.
    EXPECT_EQ(text("saleCountValue"), "3");
    EXPECT_EQ(text("cancellationCountValue"), "1");
    auto* list = shell.find<QListWidget>("movementList");
    // The list holds the withdrawal typed by hand and the movement that the cancellation added by
    // itself, in that order.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().contains("Retiro: Proveedor de pan  -$5.000"));
    EXPECT_TRUE(list->item(1)->text().contains("Anulación venta "));
    EXPECT_TRUE(list->item(1)->text().endsWith("-$1.000"));

    press(shell.window.get(), "closeTillButton");
    auto* closing = waitForDialog<CloseTillDialog>();
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->findChild<QLabel*>("expectedCashLabel")->text(), "Efectivo esperado: $18.490");
    // The count is 10000 + 5000 + 3 × 1000 + 4 × 100 + 50 + 3 × 10 = 18480, which is $10 short of
    // the expected 18490.
    fill(closing, "count10000Field", "1");
    fill(closing, "count5000Field", "1");
    fill(closing, "count1000Field", "3");
    fill(closing, "count100Field", "4");
    fill(closing, "count50Field", "1");
    fill(closing, "count10Field", "3");
    EXPECT_EQ(closing->findChild<QLabel*>("countedCashLabel")->text(), "Total contado: $18.480");
    EXPECT_EQ(closing->findChild<QLabel*>("differenceLabel")->text(), "Faltante $10");
    // What is not left in the drawer is the day's withdrawal: 18480 - 10000 = 8480.
    fill(closing, "leftInDrawerField", "10000");
    EXPECT_EQ(closing->findChild<QLabel*>("withdrawalLabel")->text(), "Retiro del día: $8.480");
    fill(closing, "closingNoteField", "Faltó una moneda de $10");
    picture("till_closing.png");
    press(closing, "saveClosingButton");

    // An accepted closing leads to its detail screen, so that screen on top is the sign that the
    // save went through.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shell.current() != nullptr && shell.current()->objectName() == "tillClosingDetailScreen";
    }));
    EXPECT_EQ(text("closingDifferenceLabel"), "Faltante $10");
    EXPECT_TRUE(text("countDetailLabel").contains("$1.000 × 3 = $3.000"));
    picture("till_closing_detail.png");
    EXPECT_FALSE(till().openSession());
    // The amount left in the drawer is proposed as the float for the next opening.
    EXPECT_EQ(till().proposedFloatPesos(), 10000);
    EXPECT_EQ(sqlInteger("SELECT expected_cash_pesos FROM cash_sessions"), 18490);
    EXPECT_EQ(sqlInteger("SELECT counted_cash_pesos FROM cash_sessions"), 18480);
    // The count is also stored by denomination, and those rows have to add up to the counted
    // total.
    EXPECT_EQ(sqlInteger("SELECT sum(denomination_pesos * quantity) FROM cash_counts"), 18480);
}

TEST_F(TillScreenTest, ABlindCountShowsNeitherTheExpectedCashNorTheDifferenceUntilSaved) {
    // Opened through the use case, since the opening dialog is not under test here. With a float
    // of 10000 and no sales, the expected cash is 10000.
    OpenCashSession(shell.store().unitOfWork(), IdGenerator(), Clock()).call(10000);
    openTillScreen();
    shell.find<QCheckBox>("blindCountSwitch")->click();
    EXPECT_TRUE(till().blindCount());
    EXPECT_FALSE(shell.find<QLabel>("expectedCashValue")->isVisible());

    press(shell.window.get(), "closeTillButton");
    auto* closing = waitForDialog<CloseTillDialog>();
    ASSERT_NE(closing, nullptr);
    EXPECT_FALSE(closing->findChild<QLabel*>("expectedCashLabel")->isVisible());
    EXPECT_FALSE(closing->findChild<QLabel*>("differenceLabel")->isVisible());
    // Switches from counting by denomination to typing one total, which is why the detail screen
    // has no breakdown to show.
    press(closing, "countAsOneAmountButton");
    fill(closing, "countedTotalField", "10500");
    fill(closing, "leftInDrawerField", "20000");
    press(closing, "saveClosingButton");
    // More left in the drawer than counted is refused, and the dialog stays.
    EXPECT_TRUE(closing->isVisible());
    fill(closing, "leftInDrawerField", "10000");
    press(closing, "saveClosingButton");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shell.current() != nullptr && shell.current()->objectName() == "tillClosingDetailScreen";
    }));
    // Once saved, the difference is no longer hidden: 10500 counted against 10000 expected is $500
    // over.
    EXPECT_EQ(text("closingDifferenceLabel"), "Sobrante $500");
    EXPECT_EQ(text("countDetailLabel"), "Contado como un solo monto.");
}

TEST_F(TillScreenTest, CobrarWithTheTillClosedAsksForTheFloatThenCharges) {
    // The line is added before the sale screen is made, so there is something to charge when the
    // button is pressed.
    sales().addCustomLine(QStringLiteral("Varios"), 1990);
    shell.navigator().push(new MinimarketSaleScreen(shell.window->shell()));
    QTest::qWait(50);
    press(shell.window.get(), "chargeButton");
    auto* opening = waitForDialog<OpenTillDialog>();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->findChild<QPushButton*>("confirmOpenTillButton")->text(), "Abrir y cobrar");
    fill(opening, "openingFloatField", "15000");
    press(opening, "confirmOpenTillButton");

    // The confirmation opens the till and charges in one go; the lines disappearing is the sign
    // that the sale is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales().hasLines(); }));
    // The join finds the sale only if it is tied to the session with the float just typed and its
    // $1.990 is in that session's cash sales.
    EXPECT_EQ(sqlInteger("SELECT count(*) FROM sales s JOIN cash_sessions c ON c.id = s.cash_session_id"
                         " WHERE c.opening_float_pesos = 15000 AND c.cash_sales_pesos = 1990"),
              1);
    // The first 19 characters are the fixed words with their final space; the opening time after
    // them varies.
    EXPECT_EQ(shell.find<QLabel>("mainMenuTillLabel")->text().left(19), "Caja abierta desde ");
}

TEST_F(TillScreenTest, CobrarWithTheFloatDialogCancelledChargesNothing) {
    sales().addCustomLine(QStringLiteral("Varios"), 1990);
    shell.navigator().push(new MinimarketSaleScreen(shell.window->shell()));
    QTest::qWait(50);
    press(shell.window.get(), "chargeButton");
    auto* opening = waitForDialog<OpenTillDialog>();
    ASSERT_NE(opening, nullptr);
    press(opening, "cancelButton");
    // There is no change to wait for, so a short pause gives a charge that should not happen the
    // time to show up.
    QTest::qWait(50);
    // Cancelling the float leaves the lines in place, stores neither a sale nor a session, and
    // keeps the button enabled for another try.
    EXPECT_TRUE(sales().hasLines());
    EXPECT_EQ(sqlInteger("SELECT count(*) FROM sales"), 0);
    EXPECT_EQ(sqlInteger("SELECT count(*) FROM cash_sessions"), 0);
    EXPECT_TRUE(shell.find<QPushButton>("chargeButton")->isEnabled());
}

TEST_F(TillScreenTest, CancellingACashSaleWithTheTillClosedOpensItFirstAndGivesTheCashBackFromIt) {
    FinalizeSaleInput input;
    input.customLines.push_back({.label = QStringLiteral("Varios"), .amountPesos = 2990});
    const Sale sold = FinalizeSale(shell.store().unitOfWork(), IdGenerator(), Clock()).call(input);
    // Sold while the till was closed, the sale belongs to no session, so the cash to return has no
    // drawer of its own to come from.
    EXPECT_FALSE(sold.cashSessionId());
    // The sale has to be stored before the list opens, because the list is loaded once here and
    // row 0 is then that sale.
    openLoaded<MinimarketSalesListScreen>(shell);
    clickRow(shell.find<QListView>("salesList"), 0);
    ASSERT_TRUE(showsScreen(shell, "minimarketSaleDetailScreen"));
    press(shell.window.get(), "cancelSaleButton");

    auto* opening = waitForDialog<OpenTillDialog>();
    ASSERT_NE(opening, nullptr);
    fill(opening, "openingFloatField", "10000");
    press(opening, "confirmOpenTillButton");
    // The cancellation dialog comes after the till has been opened, so the two dialogs have to be
    // answered in this order.
    auto* cancellation = waitForDialog<SaleCancellationDialog>();
    ASSERT_NE(cancellation, nullptr);
    press(cancellation, "keepStockButton");

    ASSERT_TRUE(QTest::qWaitFor([&] { return sqlInteger("SELECT count(*) FROM cash_movements") == 1; }));
    // The returned $2.990 is booked on the session opened just now, although the sale was made
    // outside it, and the opening float stays as typed.
    EXPECT_EQ(sqlInteger("SELECT cash_returned_pesos FROM cash_sessions"), 2990);
    EXPECT_EQ(sqlInteger("SELECT opening_float_pesos FROM cash_sessions"), 10000);
    EXPECT_EQ(sqlInteger("SELECT count(*) FROM sales WHERE cancelled_at IS NOT NULL"), 1);
}

} // namespace
