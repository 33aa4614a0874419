/*
 * Plays sessions at the counter: products are seeded, the sale screen is opened, the cart is
 * filled by tapping, typing or scanning, and the outcome is read from the widgets, the notices and
 * the sales and product controllers. Scanned and hand-typed characters both arrive as key events,
 * and what sets them apart here is the time between them, so the helpers pause where a person
 * would and not inside a code. Charging and catalogue changes reach the screen through the event
 * loop, hence the waits between an action and its check. The cart belongs to the sales controller,
 * not the screen, so it outlives leaving the counter.
 */
#include "minimarket/presentation/screens/counter/sale_screen_fixture.h"
#include "minimarket/presentation/screens/counter/scan_burst_filter.h"
#include "screens/components/confirm_dialog.h"
#include "shell/notices.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

// What the counter does across customers: the cart follows the catalogue, refused entries and scans
// into other fields never spoil the next scan, the counter stays open after a sale, and the window asks
// before a sale under way is lost.

namespace {

class CounterFlowTest : public SaleScreenFixture {
protected:
    // Keys as a person types them: far more than the scanner's gap apart.
    static void typeByHand(QWidget* widget, const QString& text) {
        for (const QChar character : text) {
            // Waiting before each character, the first included, also separates the text from keys
            // sent earlier.
            QTest::qWait(ScanBurstFilter::defaultMaxGapMs * 3);
            // The character travels as the event's text, which is what a line edit inserts, so no
            // key code has to be worked out for it.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }

    // Keys as a keyboard-wedge scanner types them, into whatever has the focus, ending in Enter; a moment
    // after any key typed by hand.
    static void scanInto(QWidget* widget, const QString& code) {
        // Without this pause the code's first digit could be counted together with keys sent just
        // before.
        QTest::qWait(ScanBurstFilter::defaultMaxGapMs * 3);
        ShellFixture::type(widget, code);
        QTest::keyClick(widget, Qt::Key_Return);
        // Lets work queued by the Enter run before the caller looks at the cart.
        QCoreApplication::processEvents();
    }

    void focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        // The tests that follow depend on where the focus is, so a widget that did not take it is
        // reported here and not as a puzzling failure later.
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    void changePrice(const Product& product, std::int64_t pesos) {
        // The request carries name and code besides the price, so both are sent back unchanged.
        // waitFor runs an event loop until the update has finished, which makes the helper
        // synchronous for the tests.
        ASSERT_TRUE(QCoro::waitFor(
            products().update({.productId = product.id(),
                               .name = product.name(),
                               .code = product.code() ? std::optional(product.code()->value()) : std::nullopt,
                               .salePricePesos = pesos,
                               .stockThreshold = std::nullopt,
                               .categoryIds = {},
                               .stockTracking = std::nullopt,
                               .countedStock = std::nullopt})));
        QCoreApplication::processEvents();
    }

    QPushButton* chargeButton() const { return shell.find<QPushButton>("chargeButton"); }
    QLineEdit* searchField() const { return shell.find<QLineEdit>("searchField"); }
    QLineEdit* receivedField() const { return shell.find<QLineEdit>("receivedField"); }
};

TEST_F(CounterFlowTest, APriceChangedWhileTheCartHoldsTheProductIsThePriceShownAndCharged) {
    const Product rice = seed(ProductSeed("Arroz Tucapel 1 kg").price(1390).stock(5));
    open();
    tapProduct("Arroz Tucapel 1 kg");
    EXPECT_EQ(chargeButton()->text(), "Cobrar $1.390");

    // The owner changes the price elsewhere ("Inventario") with the counter's cart open.
    shell.navigator().back();
    // Lets the return from the counter run its course before the price changes.
    QTest::qWait(0);
    changePrice(rice, 1490);
    open();

    // The line put in at $1.390 is still there after reopening, with its quantity of 1 and the new
    // price.
    EXPECT_EQ(cartRows(), std::vector<CartRow>({{"Arroz Tucapel 1 kg", "Cant: 1 un.", "$1.490"}}));
    EXPECT_EQ(chargeButton()->text(), "Cobrar $1.490");
    EXPECT_EQ(shell.notices().text(), "Arroz Tucapel 1 kg ahora cuesta $1.490");
    // Neutral, not a failure: the cashier is told of the new price and can charge right away.
    EXPECT_EQ(shell.notices().kind(), NoticeKind::neutral);

    click("cardSegment");
    click("chargeButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales().sales().empty(); }));
    EXPECT_EQ(sales().sales().front().grossTotalPesos, 1490);
}

TEST_F(CounterFlowTest, APriceChangedBehindTheCatalogueIsRefusedWithTheNewTotal) {
    const Product rice = seed(ProductSeed("Arroz").price(1390).stock(5));
    open();
    tapProduct("Arroz");
    click("cardSegment");
    // Written straight into the store: no model heard of it.
    execSql(shell.store(), "UPDATE products SET sale_price_pesos = 1490 WHERE id = ?", {rice.id().value()});

    // The charge is checked against the store, not the cart's copy of the price. The mismatch
    // (1390 against 1490) records no sale but brings the cart up to date, so the button shows the
    // new total.
    click("chargeButton");
    EXPECT_TRUE(sales().sales().empty());
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_EQ(shell.notices().text(),
              "Cambiaron los precios del carrito: el total ahora es $1.490. Revísalo y vuelve a cobrar.");
    EXPECT_EQ(chargeButton()->text(), "Cobrar $1.490");

    // The same button now succeeds, because the amount on display and the one in the store agree.
    click("chargeButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales().sales().empty(); }));
    EXPECT_EQ(sales().sales().front().grossTotalPesos, 1490);
}

TEST_F(CounterFlowTest, AnArchivedProductsLineIsMarkedAndMustBeRemovedBeforeCharging) {
    const Product rice = seed(ProductSeed("Arroz").price(1390).stock(5));
    seed(ProductSeed("Pan").price(1000).stock(5));
    open();
    tapProduct("Arroz");
    tapProduct("Pan");
    // Archived with the counter open. The line is not dropped silently: it keeps its price, and
    // its quantity text gives way to the instruction to remove it.
    ASSERT_TRUE(QCoro::waitFor(products().archive(rice)));
    QCoreApplication::processEvents();

    EXPECT_EQ(cartRows(), std::vector<CartRow>({{"Arroz", "Archivado: quítalo de la venta", "$1.390"},
                                                {"Pan", "Cant: 1 un.", "$1.000"}}));
    EXPECT_EQ(shell.notices().text(), "Arroz fue archivado: quítalo de la venta.");
    // One archived line blocks the whole sale; Pan is not charged on its own.
    click("chargeButton");
    EXPECT_EQ(shell.notices().text(),
              "Arroz está archivado y ya no se vende: quítalo de la venta para cobrar.");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_TRUE(sales().sales().empty());

    // Row 0 is Arroz, the first one tapped. Without its 1390 the total is the 1000 of Pan.
    clickInCartRow(0, "removeLineButton");
    click("chargeButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales().sales().empty(); }));
    EXPECT_EQ(sales().sales().front().grossTotalPesos, 1000);
}

TEST_F(CounterFlowTest, EveryRefusedEntryIsLeftSelectedSoTheNextScanReplacesIt) {
    seed(ProductSeed("Leche").code("7805550001117").price(990).stock(10));
    seed(ProductSeed("Pan").code("00123").type(ProductType::weighed).price(2000));
    open();
    // A quantity goes before the star. Refused here are zero, a count of a product sold by weight,
    // and a count of one thousand.
    for (const char* refused : {"0*7805550001117", "3*00123", "1000*7805550001117"}) {
        SCOPED_TRACE(refused);
        // Each round ends with Leche in the cart, so it has to be emptied for the check of a
        // single line to hold in the next.
        sales().clearCart();
        search(QString::fromLatin1(refused));
        pressEnterInSearch();
        EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
        // The selection must cover the entire entry, quantity and star included. Anything left
        // unselected would stay in front of the next code and spoil it.
        EXPECT_EQ(searchField()->selectedText(), QString::fromLatin1(refused));

        // The scanner's next code takes its place.
        ShellFixture::type(searchField(), "7805550001117");
        pressEnterInSearch();
        ASSERT_EQ(sales().productLines().size(), 1U);
        EXPECT_EQ(sales().productLines()[0]->product().name(), "Leche");
        EXPECT_TRUE(searchField()->text().isEmpty());
    }
}

TEST_F(CounterFlowTest, AScanIntoAnotherFieldAddsTheProductAndLeavesTheFieldAsItWas) {
    seed(ProductSeed("Leche").code("7801234567894").price(990).stock(10));
    seed(ProductSeed("Pan").price(1000).stock(10));
    open();
    tapProduct("Pan");
    focus(receivedField());
    typeByHand(receivedField(), "5000");
    // 5000 received less the 1000 of Pan.
    EXPECT_EQ(text("changeValue"), "$4.000");

    scanInto(receivedField(), "7801234567894");

    ASSERT_EQ(sales().productLines().size(), 2U);
    EXPECT_EQ(sales().productLines()[1]->product().name(), "Leche");
    EXPECT_EQ(receivedField()->text(), "5000");
    // Leche raises the total to 1990, and 5000 - 1990 = 3010. The change follows the scan although
    // the amount received was not touched.
    EXPECT_EQ(text("changeValue"), "$3.010");
    EXPECT_TRUE(searchField()->text().isEmpty());

    // A code that is no product's is shown in the search field, selected, and the field is left alone.
    focus(receivedField());
    // Focus was set again above, since the scan has to start from the amount field once more.
    scanInto(receivedField(), "99999999999997");
    EXPECT_EQ(receivedField()->text(), "5000");
    EXPECT_EQ(searchField()->selectedText(), "99999999999997");
    EXPECT_EQ(shell.notices().text(), "Código 99999999999997 no encontrado.");
}

TEST_F(CounterFlowTest, AScanOnAFocusedButtonNeitherPressesItNorIsLost) {
    seed(ProductSeed("Leche").code("7801234567894").price(990).stock(10));
    open();
    focus(shell.find<QPushButton>("cardSegment"));
    scanInto(shell.find<QPushButton>("cardSegment"), "7801234567894");
    ASSERT_EQ(sales().productLines().size(), 1U);
    // The Enter that ends the scan must not act as a press that charges the sale.
    EXPECT_TRUE(sales().sales().empty());
}

TEST_F(CounterFlowTest, HandTypingInAFieldIsNeverTakenForAScan) {
    // The code equals the amount typed below. Were those keys taken for a scan, Leche would join
    // the cart as a second line.
    seed(ProductSeed("Leche").code("7801").price(990).stock(10));
    seed(ProductSeed("Pan").price(1000).stock(10));
    open();
    tapProduct("Pan");
    focus(receivedField());
    // Typed by hand and confirmed with Enter: an amount, never a code.
    typeByHand(receivedField(), "7801");
    // The Enter has to come late as well, or it would follow the last digit at a scanner's pace.
    QTest::qWait(ScanBurstFilter::defaultMaxGapMs * 3);
    QTest::keyClick(receivedField(), Qt::Key_Return);
    EXPECT_EQ(receivedField()->text(), "7801");
    EXPECT_EQ(sales().productLines().size(), 1U);

    // Too short for a code, however fast.
    receivedField()->clear();
    scanInto(receivedField(), "780");
    EXPECT_EQ(receivedField()->text(), "780");
    EXPECT_EQ(sales().productLines().size(), 1U);
}

TEST_F(CounterFlowTest, TheBurstRuleTakesItsLimitsFromTheSettings) {
    QTemporaryDir preferences;
    // Sends the user's settings to a temporary directory, so the test leaves real preferences
    // alone. It affects QSettings objects created after the call, so it has to come before the one
    // below.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    QSettings settings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"));
    settings.setValue(QString::fromLatin1(ScanBurstFilter::minLengthSetting), 8);
    // Writes the value out, so that other QSettings objects can read it. This is done before the
    // counter opens.
    settings.sync();
    seed(ProductSeed("Leche").code("7801").price(990).stock(10));
    open();
    focus(receivedField());
    // Four keys fall short of the minimum of 8 just set, so they stay in the field as plain text
    // even though 7801 is Leche's code.
    scanInto(receivedField(), "7801");
    EXPECT_TRUE(sales().productLines().empty());
    EXPECT_EQ(receivedField()->text(), "7801");
}

TEST_F(CounterFlowTest, AfterCobrarTheCounterWaitsForTheNextCustomer) {
    const Product rice = seed(ProductSeed("Arroz").code("7801111111111").price(1236).stock(5));
    seed(ProductSeed("Pan").price(1000).stock(5));
    auto* screen = open();
    tapProduct("Arroz");
    tapProduct("Arroz");
    focus(receivedField());
    typeByHand(receivedField(), "5000");
    click("chargeButton");
    QTest::qWait(0);

    // The very same screen object: a sale neither closes the counter nor replaces it.
    EXPECT_EQ(shell.current(), screen);
    EXPECT_FALSE(sales().hasLines());
    // Two at 1236 make 2472, which is rounded to 2470 for cash, and 5000 - 2470 = 2530 is the
    // change.
    EXPECT_EQ(saleDoneBanner(), "Venta realizada | Total $2.470 · Vuelto $2.530");
    EXPECT_EQ(QApplication::focusWidget(), searchField());
    EXPECT_TRUE(receivedField()->text().isEmpty());
    EXPECT_EQ(chargeButton()->text(), "Cobrar $0");
    ASSERT_EQ(sales().sales().size(), 1U);
    // The sale keeps the unrounded 2472; the rounding shows in the banner's total and the change.
    EXPECT_EQ(sales().sales().front().grossTotalPesos, 2472);
    // Five in stock less the two sold.
    EXPECT_EQ(products().products()[0].stockOnHand(), 3);

    // A card sale: back to cash afterwards, and no change to give.
    tapProduct("Pan");
    // The first product of the next sale takes the banner away.
    EXPECT_EQ(saleDoneBanner(), std::nullopt);
    click("cardSegment");
    click("chargeButton");
    QTest::qWait(0);
    EXPECT_EQ(saleDoneBanner(), "Venta realizada | Total $1.000");
    EXPECT_TRUE(shell.find<QPushButton>("cashSegment")->isChecked());
    EXPECT_EQ(text("chargeTotalLabel"), "Total efectivo");

    // The next customer's scan, straight away.
    ShellFixture::type(QApplication::focusWidget(), "7801111111111");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(sales().productLines().size(), 1U);
    EXPECT_EQ(sales().productLines()[0]->product().id(), rice.id());
    EXPECT_EQ(saleDoneBanner(), std::nullopt);
}

TEST_F(CounterFlowTest, ClosingTheWindowWithASaleUnderWayAsksFirst) {
    seed(ProductSeed("Pan").price(1000).stock(5));
    open();
    tapProduct("Pan");

    shell.window->close();
    QTest::qWait(0);
    // The close request is turned down while the question is open, so the window must still be
    // there.
    EXPECT_TRUE(shell.window->isVisible());
    auto* confirm = shell.find<ConfirmDialog>("confirmDialog");
    EXPECT_EQ(confirm->findChild<QLabel*>("dialogTextLabel")->text(),
              "Hay una venta en curso. ¿Cerrar Brenlo y descartarla?");
    QTest::mouseClick(confirm->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_TRUE(shell.window->isVisible());
    // Cancelling keeps the cart as well as the window.
    EXPECT_TRUE(sales().hasLines());

    shell.window->close();
    QTest::qWait(0);
    // Looked up again, because the second request asks anew and the earlier pointer belongs to a
    // dialog already answered.
    confirm = shell.find<ConfirmDialog>("confirmDialog");
    QTest::mouseClick(confirm->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.window->isVisible(); }));
}

TEST_F(CounterFlowTest, QuittingClosesTheWindowWithoutAskingAndAnEmptyCartNeverAsks) {
    seed(ProductSeed("Pan").price(1000).stock(5));
    open();
    // With nothing in the cart the close is accepted at once. The window is then shown again for
    // the second half of the test.
    EXPECT_TRUE(shell.window->close());
    shell.window->show();

    tapProduct("Pan");
    // What SIGTERM does: the application quits, which closes its windows; a dialog would hold it up.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QTimer stuck; // ends the loop should a dialog hold the quitting up; stopped with the test
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(5000);
    // quit() ends the loop with 0 and the fallback timer with 1 after five seconds, so the result
    // tells which of them did it.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(shell.window->isVisible());
    EXPECT_EQ(shell.window->findChild<ConfirmDialog*>(), nullptr);
}

} // namespace
