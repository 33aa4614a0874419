/*
 * Drives the counter's sale screen through its real widgets and checks what the cashier reads
 * against what the controllers and the store hold. A test seeds its products, opens the screen,
 * then taps, types or sends Enter as a scanner would, and looks at both sides. The cart lives in
 * the sales controller and outlasts a screen, so tests that run several cases clear it between
 * them. Weighed quantities are whole grams and money is whole pesos, while the screen shows
 * kilograms and grouped pesos in Spanish format.
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/counter/custom_amount_dialog.h"
#include "minimarket/presentation/screens/counter/kilogram_dialog.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "minimarket/presentation/screens/counter/sale_product_delegate.h"
#include "minimarket/presentation/screens/counter/sale_screen_fixture.h"
#include "minimarket/presentation/screens/counter/units_dialog.h"
#include "screens/components/barcode_scanner_sheet.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "support/double_click_interval.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string_view>

namespace {

// Adds nothing to the shared fixture; the separate type gives these tests a suite name of their
// own in the test runner.
class MinimarketSaleScreenTest : public SaleScreenFixture {};

TEST_F(MinimarketSaleScreenTest, EmptyCartShowsTheHintZeroTotalsAndADisabledChargeButton) {
    open();
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Nueva venta");
    EXPECT_TRUE(visible("emptyCartLabel"));
    EXPECT_EQ(text("emptyCartLabel"), "Toca productos para agregarlos");
    EXPECT_TRUE(visible("addAmountButton"));
    EXPECT_EQ(shell.find<QPushButton>("addAmountButton")->text(), "Agregar monto");
    EXPECT_EQ(text("exactTotalLabel"), "Total exacto");
    EXPECT_EQ(text("exactTotalValue"), "$0");
    EXPECT_FALSE(visible("roundingRow"));
    EXPECT_EQ(text("chargeTotalLabel"), "Total efectivo");
    EXPECT_EQ(text("chargeTotalValue"), "$0");
    auto* charge = shell.find<QPushButton>("chargeButton");
    EXPECT_EQ(charge->text(), "Cobrar $0");
    EXPECT_FALSE(charge->isEnabled());
    EXPECT_TRUE(shell.find<QPushButton>("cashSegment")->isChecked());
    EXPECT_EQ(shell.find<QPushButton>("cashSegment")->text(), "Efectivo");
    EXPECT_EQ(shell.find<QPushButton>("cardSegment")->text(), "Tarjeta");
    EXPECT_EQ(shell.find<QPushButton>("transferSegment")->text(), "Transfer");
    EXPECT_EQ(shell.find<QLineEdit>("searchField")->placeholderText(), "Buscar nombre o código");
    EXPECT_EQ(text("receivedLabel"), "Monto recibido (opcional)");
    // A scanner types into the focused widget: the search field takes the first scan at once.
    EXPECT_TRUE(shell.find<QLineEdit>("searchField")->hasFocus());
}

TEST_F(MinimarketSaleScreenTest, TotalsFollowThePaymentMethodAndTheCashRounding) {
    // One sale of a single product and what the totals area must show for it. An empty rounding
    // means that the rounding row is hidden, not that it reads $0.
    struct Case {
        std::int64_t gross;
        const char* segment;
        const char* exact;
        std::optional<QString> rounding;
        const char* totalLabel;
        const char* total;
        bool receivedShown;
    };
    // Cash totals go to the nearest ten with a final 5 going down: 1235 becomes 1230 (−5), 1236
    // becomes 1240 (+4), and 1240 stays without a rounding row. Card and transfer charge the exact
    // 1235.
    const Case cases[] = {
        {1235, "cashSegment", "$1.235", QStringLiteral("$-5"), "Total efectivo", "$1.230", true},
        {1235, "cardSegment", "$1.235", std::nullopt, "Total a cobrar", "$1.235", false},
        {1235, "transferSegment", "$1.235", std::nullopt, "Total a cobrar", "$1.235", false},
        {1236, "cashSegment", "$1.236", QStringLiteral("+$4"), "Total efectivo", "$1.240", true},
        {1240, "cashSegment", "$1.240", std::nullopt, "Total efectivo", "$1.240", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.segment) + " " + std::to_string(c.gross));
        // The cart belongs to the controller, so the line of the previous case would still be
        // there and add to this case's total.
        sales().clearCart();
        // The product is named after its price. 1235 runs three times and seeds that name again
        // each time, which does no harm here: whichever row is tapped has the same price.
        seed(ProductSeed(QStringLiteral("Producto %1").arg(c.gross)).price(c.gross));
        open();
        tapProduct(QStringLiteral("Producto %1").arg(c.gross));
        click(c.segment);

        EXPECT_EQ(text("exactTotalValue"), c.exact);
        EXPECT_EQ(visible("roundingRow"), c.rounding.has_value());
        if (c.rounding) {
            EXPECT_EQ(text("roundingLabel"), "Redondeo efectivo");
            EXPECT_EQ(text("roundingValue"), *c.rounding);
        }
        EXPECT_EQ(text("chargeTotalLabel"), c.totalLabel);
        EXPECT_EQ(text("chargeTotalValue"), c.total);
        EXPECT_EQ(visible("receivedRow"), c.receivedShown);
        auto* charge = shell.find<QPushButton>("chargeButton");
        EXPECT_EQ(charge->text(), QStringLiteral("Cobrar ") + c.total);
        EXPECT_TRUE(charge->isEnabled());
        // Each case opens its own screen, so this one is left first and pending events are run
        // before the next open().
        shell.navigator().back();
        QCoreApplication::processEvents();
    }
}

// Switching to card only hides the received row. The typed text must survive, or a cashier who
// touches the wrong segment would have to ask for the amount again.
TEST_F(MinimarketSaleScreenTest, TheReceivedAmountStaysAcrossPaymentMethods) {
    seed(ProductSeed("Pan").price(1235));
    open();
    tapProduct("Pan");
    ShellFixture::type(shell.find<QLineEdit>("receivedField"), "2000");
    click("cardSegment");
    EXPECT_FALSE(visible("receivedRow"));
    click("cashSegment");
    EXPECT_TRUE(visible("receivedRow"));
    EXPECT_EQ(shell.find<QLineEdit>("receivedField")->text(), "2000");
    EXPECT_EQ(text("roundingValue"), "$-5");
}

TEST_F(MinimarketSaleScreenTest, ProductRowsShowTypeCodeStockAndPrice) {
    // Stock of a weighed product is held in grams, so 1500 reads as 1,500 kg, the comma being the
    // decimal mark. The row texts come from a free function and are checked without opening a
    // screen.
    const Product cheese =
        seed(ProductSeed("Queso").type(ProductType::weighed).price(8990).stock(1500).code("2001"));
    const Product bread = seed(ProductSeed("Pan amasado").price(150));
    EXPECT_EQ(saleProductRowTexts(cheese).detail, "2001 · Stock: 1,500 kg");
    EXPECT_EQ(saleProductRowTexts(cheese).price, "$8.990");
    EXPECT_EQ(saleProductRowTexts(bread).detail, "Sin código · Stock: Sin control de stock");
    open();
    // Queso was seeded first, yet Pan amasado is listed first: the list is ordered by name, not by
    // entry.
    EXPECT_EQ(listedNames(), QStringList({"Pan amasado", "Queso"}));
}

TEST_F(MinimarketSaleScreenTest, KilogramDialogAddsRoundedGramsAndRefusesWhatCannotBePriced) {
    seed(ProductSeed("Tomate").type(ProductType::weighed).price(2000));
    open();
    // Comma and dot are both taken as the decimal mark. Either text gives 750 g, and at 2000 pesos
    // per kilogram the line costs 2000 × 750 / 1000 = 1500.
    for (const QString& typed : {QStringLiteral("0,75"), QStringLiteral("0.75")}) {
        SCOPED_TRACE(typed.toStdString());
        sales().clearCart();
        tapProduct("Tomate");
        auto* dialog = openDialog<KilogramDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitleLabel")->text(), "Cantidad kg: Tomate");
        EXPECT_EQ(dialog->findChild<QLabel*>("kilogramsFieldLabel")->text(), "Kg");
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("kilogramsField")->hasFocus());
        answer(dialog, "kilogramsField", typed);
        EXPECT_EQ(openDialog<KilogramDialog>(), nullptr);
        ASSERT_EQ(sales().productLines().size(), 1U);
        EXPECT_EQ(sales().productLines()[0]->quantity(), 750);
        EXPECT_EQ(cartRows(), std::vector<CartRow>({{"Tomate", "Cant: 0,750 kg", "$1.500"}}));
    }

    sales().clearCart();
    tapProduct("Tomate");
    // A QPointer turns null when the dialog is deleted. Should a refused text close the dialog
    // after all, the checks in the loop fail instead of reading freed memory.
    QPointer<KilogramDialog> dialog = openDialog<KilogramDialog>();
    ASSERT_NE(dialog, nullptr);
    // 0,0001 kg rounds to no gram: such a line could not be priced.
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("-0,5"), QStringLiteral("abc"),
                                 QStringLiteral(""), QStringLiteral("0,0001"), QStringLiteral("1.000,5")}) {
        // Refusals cover zero, negative, wordy and empty input, and also 1.000,5: a weight that
        // mixes dot and comma is not read as a thousand and a half.
        SCOPED_TRACE(typed.toStdString());
        answer(dialog.data(), "kilogramsField", typed);
        EXPECT_TRUE(dialog && dialog->isVisible());
        EXPECT_FALSE(sales().hasLines());
    }
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(openDialog<KilogramDialog>(), nullptr);
    EXPECT_FALSE(sales().hasLines());
}

TEST_F(MinimarketSaleScreenTest, KilogramDialogRefusesAScannedCodeAndAWeightBeyondItsLimitSayingWhy) {
    seed(ProductSeed("Tomate").type(ProductType::weighed).price(1990));
    open();
    tapProduct("Tomate");
    QPointer<KilogramDialog> dialog = openDialog<KilogramDialog>();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>("kilogramsField");
    auto* refusal = dialog->findChild<QLabel*>("refusalLabel");
    EXPECT_FALSE(refusal->isVisible());

    // The cashier scans the next product while the dialog has the focus: its code and Enter.
    ShellFixture::type(field, "7802800123456");
    // A scanner ends its code with Enter, which would accept the dialog. Taken as a weight, these
    // thirteen digits would put billions of tons in the cart, so the code has to be recognised and
    // refused with its own message.
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->text(), "Eso parece un código de barras. Ingrese el peso en kg.");
    // The refused text stays selected, so that the weight typed next replaces it instead of being
    // appended to the code.
    EXPECT_EQ(field->selectedText(), "7802800123456");
    EXPECT_FALSE(sales().hasLines());

    struct Case {
        const char* typed;
        QString refusal;
    };
    // Half a gram above 1000 kg is already too much, and the twenty-digit number would not fit a
    // 64-bit integer, so the limit has to hold before any such conversion. 1001 shows that a short
    // number gets the limit message and not the barcode one.
    for (const Case& c : {Case{"1000,0005", QStringLiteral("Máximo 1.000 kg")},
                          Case{"99999999999999999999,5", QStringLiteral("Máximo 1.000 kg")},
                          Case{"1001", QStringLiteral("Máximo 1.000 kg")},
                          Case{"abc", quantityUnreadableText(ProductType::weighed)}}) {
        SCOPED_TRACE(c.typed);
        answer(dialog.data(), "kilogramsField", QString::fromUtf8(c.typed));
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(refusal->isVisible(), !c.refusal.isEmpty());
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(refusal->text(), c.refusal);
        }
        EXPECT_FALSE(sales().hasLines());
    }

    // The limit itself is allowed: 1000 kg is 1.000.000 g, and at 1990 per kilogram the line comes
    // to 1.990.000.
    answer(dialog.data(), "kilogramsField", "1000");
    EXPECT_EQ(openDialog<KilogramDialog>(), nullptr);
    EXPECT_EQ(cartRows(), std::vector<CartRow>({{"Tomate", "Cant: 1.000,000 kg", "$1.990.000"}}));
}

TEST_F(MinimarketSaleScreenTest, FreeAmountsBeyondTheLimitAreRefusedAndTheTotalsStayRight) {
    open();
    click("addAmountButton");
    QPointer<CustomAmountDialog> dialog = openDialog<CustomAmountDialog>();
    ASSERT_NE(dialog, nullptr);
    // The first value is the largest signed 64-bit integer, and two of the second would overflow
    // one when summed. The third is just one peso above the limit, so both the range and the exact
    // edge are covered.
    for (const char* typed : {"9223372036854775807", "5000000000000000000", "1000000000"}) {
        SCOPED_TRACE(typed);
        answer(dialog.data(), "amountField", QString::fromUtf8(typed));
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(dialog->findChild<QLabel*>("refusalLabel")->text(), "Máximo $999.999.999");
        EXPECT_TRUE(dialog->findChild<QLabel*>("refusalLabel")->isVisible());
        EXPECT_FALSE(sales().hasLines());
    }
    answer(dialog.data(), "amountField", "999999999");
    EXPECT_EQ(openDialog<CustomAmountDialog>(), nullptr);

    click("addAmountButton");
    dialog = openDialog<CustomAmountDialog>();
    ASSERT_NE(dialog, nullptr);
    // A dialog opened anew must not carry over the refusal that the previous one showed.
    EXPECT_FALSE(dialog->findChild<QLabel*>("refusalLabel")->isVisible());
    answer(dialog.data(), "amountField", "999999999");
    EXPECT_EQ(text("exactTotalValue"), "$1.999.999.998");
    EXPECT_EQ(text("chargeTotalValue"), "$2.000.000.000");
    EXPECT_EQ(shell.find<QPushButton>("chargeButton")->text(), "Cobrar $2.000.000.000");
}

TEST_F(MinimarketSaleScreenTest, FreeAmountDialogAddsATrimmedLabelWithAPositiveAmount) {
    open();
    click("addAmountButton");
    QPointer<CustomAmountDialog> dialog = openDialog<CustomAmountDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitleLabel")->text(), "Agregar monto");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("labelField")->text(), "Varios");
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("amountField")->hasFocus());

    struct Refused {
        const char* label;
        const char* amount;
    };
    // Each pair has one bad half. A label of blanks counts as empty, and 1.50 is refused because a
    // dot may only group thousands here, unlike in the kilogram dialog, where it is a decimal
    // mark.
    for (const Refused refused : {Refused{"   ", "1500"}, Refused{"Varios", "0"}, Refused{"Varios", "-5"},
                                  Refused{"Varios", "1.50"}, Refused{"Varios", ""}}) {
        SCOPED_TRACE(std::string(refused.label) + "/" + refused.amount);
        dialog->findChild<QLineEdit*>("labelField")->setText(QString::fromUtf8(refused.label));
        answer(dialog.data(), "amountField", QString::fromUtf8(refused.amount));
        EXPECT_TRUE(dialog && dialog->isVisible());
        EXPECT_FALSE(sales().hasLines());
    }

    dialog->findChild<QLineEdit*>("labelField")->setText("Varios");
    answer(dialog.data(), "amountField", "1500");
    EXPECT_EQ(openDialog<CustomAmountDialog>(), nullptr);
    EXPECT_EQ(cartRows(), std::vector<CartRow>({{"Varios", "Monto manual", "$1.500"}}));
    EXPECT_EQ(text("exactTotalValue"), "$1.500");

    // Opened again from the end of the list, a trimmed label goes in as trimmed.
    click("addAmountButton");
    dialog = openDialog<CustomAmountDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("labelField")->setText("  Bolsa  ");
    answer(dialog.data(), "amountField", " 20 ");
    ASSERT_EQ(sales().customLines().size(), 2U);
    EXPECT_EQ(sales().customLines()[1]->label(), "Bolsa");
    EXPECT_EQ(sales().customLines()[1]->amountPesos(), 20);
}

// The free amount goes in first but is listed last, since product lines come before free amounts.
// Taps on a unit product add up in one line, whereas two weighings of one product stay apart as
// 500 g and 250 g.
TEST_F(MinimarketSaleScreenTest, CartListsProductLinesThenFreeAmountsAndRemovesTheLineTapped) {
    seed(ProductSeed("Agua").price(700));
    seed(ProductSeed("Palta").type(ProductType::weighed).price(4000));
    open();
    sales().addCustomLine("Recarga", 2000);
    tapProduct("Agua");
    tapProduct("Agua");
    const Product avocado = products().products()[1];
    sales().addProduct(avocado, 500);
    sales().addProduct(avocado, 250);
    EXPECT_EQ(cartRows(), std::vector<CartRow>({{"Agua", "Cant: 2 un.", "$1.400"},
                                                {"Palta", "Cant: 0,500 kg", "$2.000"},
                                                {"Palta", "Cant: 0,250 kg", "$1.000"},
                                                {"Recarga", "Monto manual", "$2.000"}}));
    EXPECT_FALSE(visible("emptyCartLabel"));
    EXPECT_TRUE(visible("addAmountButton"));

    // The 500 g line goes; the other weighing of the same product stays.
    QList<QToolButton*> removeButtons;
    // The window may hold hidden rows under the same object name, so only the visible ones are
    // collected; otherwise the indexes below would not match what the cashier sees.
    for (QWidget* row : shell.window->findChildren<QWidget*>("cartLineRow")) {
        if (row->isVisible()) {
            removeButtons << row->findChild<QToolButton*>("removeLineButton");
        }
    }
    ASSERT_EQ(removeButtons.size(), 4);
    // The buttons were collected before any removal, and the rows are reused in place. After this
    // click the rows read Agua, Palta 250 g, Recarga, so button 2, which stood for the second
    // Palta, now removes Recarga. What remains is 1400 + 1000 = 2400.
    QTest::mouseClick(removeButtons[1], Qt::LeftButton);
    QTest::mouseClick(removeButtons[2], Qt::LeftButton); // now the custom line's row
    EXPECT_EQ(cartRows(), std::vector<CartRow>(
                              {{"Agua", "Cant: 2 un.", "$1.400"}, {"Palta", "Cant: 0,250 kg", "$1.000"}}));
    EXPECT_EQ(text("exactTotalValue"), "$2.400");

    QTest::mouseClick(shell.find<QToolButton>("clearCartButton"), Qt::LeftButton);
    EXPECT_FALSE(sales().hasLines());
    EXPECT_TRUE(cartRows().empty());
    EXPECT_TRUE(visible("emptyCartLabel"));
    EXPECT_FALSE(shell.find<QPushButton>("chargeButton")->isEnabled());
}

TEST_F(MinimarketSaleScreenTest, SearchIgnoresCapitalsAndLooksInNamesAndCodes) {
    seed(ProductSeed("Leche Entera").code("7801"));
    seed(ProductSeed("leche descremada"));
    seed(ProductSeed("Yogur").code("LECHE-YOG"));
    seed(ProductSeed("Pan"));
    open();
    // Blanks around the text are dropped. Two products match by name and Yogur only by its code,
    // and the order of the result ignores capitals too.
    search("  LECHE ");
    EXPECT_EQ(listedNames(), QStringList({"leche descremada", "Leche Entera", "Yogur"}));
    EXPECT_TRUE(productList()->isVisible());
    search("780");
    EXPECT_EQ(listedNames(), QStringList({"Leche Entera"}));
    search("queso");
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_TRUE(visible("noMatchesLabel"));
    EXPECT_EQ(text("noMatchesLabel"), "Sin coincidencias.");
    search("");
    EXPECT_EQ(listedNames().size(), 4);
}

// Enter first looks for a product with exactly this code. What happens next depends on the
// product: one sold by unit goes straight in, a weighed one opens the kilogram dialog, and an
// unknown code raises a notice and leaves the cart alone.
TEST_F(MinimarketSaleScreenTest, EnterTakesTheSearchTextAsAScannedCode) {
    seed(ProductSeed("Leche").code("7801").price(990));
    seed(ProductSeed("Jamón").code("2002").type(ProductType::weighed).price(10000));
    open();
    auto* field = shell.find<QLineEdit>("searchField");

    // A standard product goes in at once and the field is ready for the next scan.
    ShellFixture::type(field, " 7801 ");
    pressEnterInSearch();
    pressEnterInSearch(); // an empty field adds nothing
    ASSERT_EQ(sales().productLines().size(), 1U);
    EXPECT_EQ(sales().productLines()[0]->quantity(), 1);
    EXPECT_TRUE(field->text().isEmpty());
    // Both products are listed again because a successful scan also clears the filter that its
    // text had set.
    EXPECT_EQ(listedNames().size(), 2);
    EXPECT_FALSE(shell.notices().isShowing());

    // A weighed product asks its weight first.
    ShellFixture::type(field, "2002");
    pressEnterInSearch();
    EXPECT_TRUE(field->text().isEmpty());
    auto* dialog = openDialog<KilogramDialog>();
    ASSERT_NE(dialog, nullptr);
    answer(dialog, "kilogramsField", "0,25");
    ASSERT_EQ(sales().productLines().size(), 2U);
    EXPECT_EQ(sales().productLines()[1]->quantity(), 250);

    // A code that no product has, and that leaves no product listed.
    ShellFixture::type(field, "99999");
    pressEnterInSearch();
    EXPECT_EQ(field->text(), "99999");
    EXPECT_TRUE(shell.notices().isShowing());
    EXPECT_EQ(shell.notices().text(), "Código 99999 no encontrado.");
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_TRUE(visible("noMatchesLabel"));
    EXPECT_EQ(sales().productLines().size(), 2U);
}

TEST_F(MinimarketSaleScreenTest, ScannerButtonShowsTheSheetAndAddsNothing) {
    seed(ProductSeed("Leche").code("7801"));
    open();
    auto* scan = shell.window->findChild<QAction*>("scanButton");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->toolTip(), "Escanear código");
    scan->trigger();
    auto* sheet = openDialog<BarcodeScannerSheet>();
    ASSERT_NE(sheet, nullptr);
    // Accepting the sheet only closes it. The cart, the notices and the search field must all be
    // as they were, so nothing may be taken for a scanned code.
    QTest::mouseClick(sheet->findChild<QPushButton*>("acceptButton"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_FALSE(sales().hasLines());
    EXPECT_FALSE(shell.notices().isShowing());
    EXPECT_TRUE(shell.find<QLineEdit>("searchField")->text().isEmpty());
}

TEST_F(MinimarketSaleScreenTest, AFailedChargeSaysWhyAndKeepsTheCartAndTheScreen) {
    // One unit in stock and two taps: the cart accepts more than the stock, and the shortage only
    // comes out when charging.
    seed(ProductSeed("Arroz").price(1000).stock(1));
    auto* screen = open();
    tapProduct("Arroz");
    tapProduct("Arroz");

    // While the charge is under way the button cannot start another one.
    std::vector<bool> enabledWhileCharging;
    auto* charge = shell.find<QPushButton>("chargeButton");
    // The model's signal is the one moment at which the test can look at the button during the
    // charge. A single false recorded means one signal, sent while the button was disabled.
    const auto watch = QObject::connect(&sales(), &MinimarketSalesController::changed,
                                        [&] { enabledWhileCharging.push_back(charge->isEnabled()); });
    click("chargeButton");
    // The lambda writes into a local vector, so the connection ends here and later signals add no
    // entries to what is checked.
    QObject::disconnect(watch);

    EXPECT_EQ(enabledWhileCharging, std::vector<bool>({false}));
    // The model keeps its own words; the cashier reads what is short and what is left.
    EXPECT_EQ(sales().errorMessage(), "InsufficientStockException");
    EXPECT_TRUE(shell.notices().isShowing());
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_EQ(shell.notices().text(), "No hay stock suficiente de Arroz: quedan 1 un.");
    EXPECT_EQ(shell.current(), screen);
    ASSERT_EQ(sales().productLines().size(), 1U);
    EXPECT_EQ(sales().productLines()[0]->quantity(), 2);
    EXPECT_TRUE(charge->isEnabled());
    // Reads the stock back from the store itself: the refused sale must not have taken the one
    // unit that is left.
    EXPECT_EQ(storedStock(shell.store(), products().products()[0].id()), 1);
}

TEST_F(MinimarketSaleScreenTest,
       ReceivedAmountBelowTheCashTotalIsRefusedAndTenThousandWithADotIsTenThousand) {
    // Two units cost 2472, which cash rounds to 2470. That makes 2000 too little, while 10.000
    // leaves 7530 as change.
    const Product rice = seed(ProductSeed("Arroz").price(1236).stock(5));
    open();
    tapProduct("Arroz");
    tapProduct("Arroz");
    auto* received = shell.find<QLineEdit>("receivedField");

    ShellFixture::type(received, "2000");
    click("chargeButton");
    EXPECT_EQ(sales().errorMessage(), "InsufficientCashReceivedException");
    EXPECT_EQ(shell.notices().text(),
              "El monto recibido es menor que el total en efectivo: corrígelo o déjalo vacío.");
    EXPECT_NE(qobject_cast<MinimarketSaleScreen*>(shell.current()), nullptr);
    EXPECT_TRUE(sales().hasLines());

    received->clear();
    // The currency sign and the thousands dot are both accepted. Read as a decimal, the text would
    // be 10 pesos and the sale would be refused like the one before.
    ShellFixture::type(received, "$10.000");
    click("chargeButton");
    QTest::qWait(0);

    EXPECT_NE(qobject_cast<MinimarketSaleScreen*>(shell.current()), nullptr);
    EXPECT_EQ(saleDoneBanner(), "Venta realizada | Total $2.470 · Vuelto $7.530");
    EXPECT_FALSE(sales().hasLines());
    // The first read of the sales may still be under way: the counter does not wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales().sales().empty(); }));
    // The list holds only this one sale, so the front is the one just made. The value() call
    // throws if the detail brings no sale, which fails the test.
    const Sale sale = sales().saleDetail(sales().sales().front()).sale.value();
    EXPECT_EQ(sale.paymentMethod(), PaymentMethod::cash);
    EXPECT_EQ(sale.grossTotalPesos(), 2472);
    EXPECT_EQ(sale.cashTotalPesos(), 2470);
    // The amount handed over is stored as typed, not cut down to the total; the change can be
    // worked out from the two.
    EXPECT_EQ(sale.cashReceivedPesos(), 10000);
    // The catalogue was reloaded after the sale.
    ASSERT_EQ(products().products().size(), 1U);
    EXPECT_EQ(products().products()[0].id(), rice.id());
    EXPECT_EQ(products().products()[0].stockOnHand(), 3);
}

TEST_F(MinimarketSaleScreenTest, AReceivedAmountBeyondTheLimitIsRefusedBeforeCharging) {
    seed(ProductSeed("Arroz").price(1000).stock(5));
    open();
    tapProduct("Arroz");
    // One peso above the limit, although it would cover the total of 1000 many times over: the
    // limit is checked apart from whether the cash is enough.
    ShellFixture::type(shell.find<QLineEdit>("receivedField"), "1000000000");
    click("chargeButton");

    EXPECT_EQ(shell.notices().text(), "El monto recibido no puede superar $999.999.999");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_NE(qobject_cast<MinimarketSaleScreen*>(shell.current()), nullptr);
    EXPECT_TRUE(sales().hasLines());
    // No sale in the list and a cart still full show that the refusal came before anything was
    // stored.
    EXPECT_TRUE(sales().sales().empty());
    EXPECT_TRUE(shell.find<QPushButton>("chargeButton")->isEnabled());
}

TEST_F(MinimarketSaleScreenTest, AFailingModelListenerIsShownAndLeavesTheChargeButtonUsable) {
    seed(ProductSeed("Arroz").price(1000).stock(1));
    auto* screen = open();
    tapProduct("Arroz");
    tapProduct("Arroz");
    // A listener that fails when told of the refused sale: the failure leaves the model's operation.
    bool armed = true;
    // Passing the screen as context ends the connection when the screen goes. The flag lets the
    // test stop the failures without disconnecting.
    QObject::connect(&sales(), &MinimarketSalesController::changed, screen, [&] {
        if (armed) {
            throw std::runtime_error("Listener failed");
        }
    });
    click("chargeButton");

    EXPECT_TRUE(shell.notices().isShowing());
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_EQ(shell.notices().text(), "Listener failed");
    EXPECT_EQ(shell.current(), screen);
    EXPECT_EQ(sales().productLines()[0]->quantity(), 2);
    // The button was disabled for the charge. It must be enabled again on the way out through the
    // exception too, or the cashier could not charge until the screen is reopened.
    auto* charge = shell.find<QPushButton>("chargeButton");
    EXPECT_TRUE(charge->isEnabled());

    // Has to come before the cart is touched again, because a change signal sent while the flag is
    // set would throw once more.
    armed = false;
    click("clearCartButton");
    tapProduct("Arroz");
    EXPECT_TRUE(charge->isEnabled());
    click("chargeButton");
    QTest::qWait(0);
    // With no received amount the banner has only the total and no change part.
    EXPECT_EQ(saleDoneBanner(), "Venta realizada | Total $1.000");
    EXPECT_EQ(sales().sales().size(), 1U);
}

TEST_F(MinimarketSaleScreenTest, ACardChargeIgnoresTheReceivedField) {
    seed(ProductSeed("Aceite").price(2990).stock(3));
    open();
    tapProduct("Aceite");
    // 100 pesos would be refused for a cash sale of 2990. Card hides the field but keeps its text,
    // so the charge itself has to leave the amount out, and the sale is stored without one.
    ShellFixture::type(shell.find<QLineEdit>("receivedField"), "100");
    click("cardSegment");
    EXPECT_EQ(shell.find<QPushButton>("chargeButton")->text(), "Cobrar $2.990");
    click("chargeButton");
    QTest::qWait(0);
    EXPECT_EQ(saleDoneBanner(), "Venta realizada | Total $2.990");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sales().sales().empty(); }));
    const Sale sale = sales().saleDetail(sales().sales().front()).sale.value();
    EXPECT_EQ(sale.paymentMethod(), PaymentMethod::card);
    EXPECT_EQ(sale.cashReceivedPesos(), std::nullopt);
    EXPECT_EQ(products().products()[0].stockOnHand(), 2);
}

TEST_F(MinimarketSaleScreenTest, TheCartOutlivesTheScreen) {
    seed(ProductSeed("Agua").price(700));
    open();
    tapProduct("Agua");
    shell.navigator().back();
    // Runs the event loop once, so that work queued by leaving the first screen is done before the
    // second one opens.
    QTest::qWait(0);
    open();
    EXPECT_EQ(cartRows(), std::vector<CartRow>({{"Agua", "Cant: 1 un.", "$700"}}));
    // The lines are kept in the controller, but the new screen starts with cash selected.
    EXPECT_TRUE(shell.find<QPushButton>("cashSegment")->isChecked());
}

TEST_F(MinimarketSaleScreenTest, AnUnknownCodeStaysSelectedSoThatTheNextScanReplacesIt) {
    seed(ProductSeed("Leche").code("7801610001").price(990));
    seed(ProductSeed("Pan"));
    open();
    auto* field = shell.find<QLineEdit>("searchField");

    // The text is left in the field so that the cashier can compare it with the label, and
    // selected so that the next scan overwrites it. Without the selection both codes would run
    // together into one that no product has.
    ShellFixture::type(field, "99999999999997");
    pressEnterInSearch();
    EXPECT_EQ(shell.notices().text(), "Código 99999999999997 no encontrado.");
    EXPECT_EQ(field->text(), "99999999999997");
    EXPECT_EQ(field->selectedText(), "99999999999997");
    EXPECT_TRUE(visible("noMatchesLabel"));

    // The scanner's next code takes the place of the unknown one.
    ShellFixture::type(field, "7801610001");
    pressEnterInSearch();
    ASSERT_EQ(sales().productLines().size(), 1U);
    EXPECT_EQ(sales().productLines()[0]->product().name(), "Leche");
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(MinimarketSaleScreenTest, TheSearchFieldTakesTheFocusBackAfterEveryActionThatNeedsNoTyping) {
    seed(ProductSeed("Agua").price(700));
    seed(ProductSeed("Palta").type(ProductType::weighed).price(4000));
    open();
    tapProduct("Agua");
    auto* search = shell.find<QLineEdit>("searchField");
    auto* received = shell.find<QLineEdit>("receivedField");

    // A label for the failure trace and the steps to run. The actions share one cart and run in
    // order, each building on the lines that the earlier ones left.
    struct Action {
        const char* what;
        std::function<void()> act;
    };
    // Row 0 is Agua and row 1 is Palta throughout the quantity actions: the free amount added in
    // between goes after the product lines and does not shift them.
    const Action actions[] = {
        {"tapping a product",
         [&] {
             tapProduct("Agua");
         }},
        {"tapping a weighed product",
         [&] {
             tapProduct("Palta");
             answer(openDialog<KilogramDialog>(), "kilogramsField", "0,5");
         }},
        {"adding a free amount to a cart with lines",
         [&] {
             click("addAmountButton");
             answer(openDialog<CustomAmountDialog>(), "amountField", "300");
         }},
        {"adding a unit with +",
         [&] {
             clickInCartRow(0, "increaseQuantityButton");
         }},
        {"taking a unit with −",
         [&] {
             clickInCartRow(0, "decreaseQuantityButton");
         }},
        {"typing a line's units",
         [&] {
             clickInCartRow(0, "changeQuantityButton");
             answer(openDialog<UnitsDialog>(), "unitsField", "4", "saveButton");
         }},
        {"changing a weighed line's kilograms",
         [&] {
             clickInCartRow(1, "changeQuantityButton");
             answer(openDialog<KilogramDialog>(), "kilogramsField", "0,75", "saveButton");
         }},
        {"removing a line",
         [&] {
             // Only the first visible line goes, and the return matters: going on would remove the
             // others as well and leave nothing for the later action that empties the cart.
             for (QWidget* row : shell.window->findChildren<QWidget*>("cartLineRow")) {
                 if (row->isVisible()) {
                     QTest::mouseClick(row->findChild<QToolButton*>("removeLineButton"), Qt::LeftButton);
                     return;
                 }
             }
         }},
        {"choosing card",
         [&] {
             click("cardSegment");
         }},
        {"choosing cash",
         [&] {
             click("cashSegment");
         }},
        {"emptying the cart",
         [&] {
             QTest::mouseClick(shell.find<QToolButton>("clearCartButton"), Qt::LeftButton);
         }},
    };
    // A click on the cart's empty space is no action at all, and takes the focus nowhere.
    QTest::mouseClick(search, Qt::LeftButton);
    auto* cart = shell.find<QAbstractScrollArea>("cartScroll");
    // Five pixels above the bottom edge, well below the single line that the cart holds at this
    // point.
    QTest::mouseClick(cart->viewport(), Qt::LeftButton, {}, QPoint(10, cart->viewport()->height() - 5));
    EXPECT_TRUE(search->hasFocus());

    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        // The cashier had typed the amount received: the focus is in its field.
        QTest::mouseClick(received, Qt::LeftButton);
        ASSERT_TRUE(received->hasFocus());
        // Starting from the received field makes the check mean something: had the focus been in
        // the search field already, an action that forgot to hand it back would pass unnoticed.
        action.act();
        // A dialog gives the window back to the desktop, whose window manager activates it again.
        shell.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
        EXPECT_TRUE(search->hasFocus());
    }
}

TEST_F(MinimarketSaleScreenTest, TheKeyboardAloneSellsWhatTheSearchLists) {
    seed(ProductSeed("Arroz grado 1").price(1490));
    seed(ProductSeed("Leche entera").code("7802900001").price(1190));
    seed(ProductSeed("Leche descremada").price(1090));
    seed(ProductSeed("Plátano").type(ProductType::weighed).price(1290));
    open();
    auto* field = shell.find<QLineEdit>("searchField");

    // A text that is no code but leaves one product listed adds that product.
    ShellFixture::type(field, "arroz");
    pressEnterInSearch();
    ASSERT_EQ(sales().productLines().size(), 1U);
    EXPECT_EQ(sales().productLines()[0]->product().name(), "Arroz grado 1");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(shell.notices().isShowing());

    // Two products listed: Enter alone cannot tell which one is meant.
    ShellFixture::type(field, "leche");
    pressEnterInSearch();
    EXPECT_EQ(shell.notices().text(), "Código leche no encontrado.");
    EXPECT_EQ(sales().productLines().size(), 1U);

    // Down goes into the list and through it, Up back towards the field; Enter adds the highlighted one.
    ShellFixture::type(field, "leche");
    EXPECT_EQ(listedNames(), QStringList({"Leche descremada", "Leche entera"}));
    // The highlight goes to row 0 (Leche descremada), then row 1 (Leche entera), stays there at
    // the third Down, goes up to row 0 and down to row 1 again. Enter therefore adds Leche entera,
    // and the focus never leaves the field.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down); // stays on the last row
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(field->hasFocus());
    pressEnterInSearch();
    ASSERT_EQ(sales().productLines().size(), 2U);
    EXPECT_EQ(sales().productLines()[1]->product().name(), "Leche entera");
    EXPECT_TRUE(field->text().isEmpty());

    // Up from the first row leaves the list: Enter then reads the text again.
    ShellFixture::type(field, "leche");
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Up);
    pressEnterInSearch();
    EXPECT_EQ(sales().productLines().size(), 2U);
    EXPECT_EQ(shell.notices().text(), "Código leche no encontrado.");

    // A weighed product still asks its weight, whichever way it was picked.
    field->clear();
    ShellFixture::type(field, "platano");
    // The weighed product is picked by highlight this time and not by code; it has to end in the
    // same kilogram dialog, where 1,2 gives 1200 g.
    QTest::keyClick(field, Qt::Key_Down);
    pressEnterInSearch();
    auto* dialog = openDialog<KilogramDialog>();
    ASSERT_NE(dialog, nullptr);
    answer(dialog, "kilogramsField", "1,2");
    ASSERT_EQ(sales().productLines().size(), 3U);
    EXPECT_EQ(sales().productLines()[2]->quantity(), 1200);
    shell.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(MinimarketSaleScreenTest, SearchIgnoresAccentsAndKeepsTheNamesAsTyped) {
    seed(ProductSeed("Plátano"));
    seed(ProductSeed("Limón"));
    seed(ProductSeed("Pan"));
    open();
    struct Case {
        const char* typed;
        QStringList shown;
    };
    // Accents are ignored on both sides: typed without one, with one on the wrong vowel, or in
    // capitals with the right one, the text still finds the product. The list shows the name with
    // its accent.
    for (const Case& c : {Case{"platano", {"Plátano"}}, Case{"LIMON", {"Limón"}}, Case{"límon", {"Limón"}},
                          Case{"PLÁ", {"Plátano"}}}) {
        SCOPED_TRACE(c.typed);
        search(QString::fromUtf8(c.typed));
        EXPECT_EQ(listedNames(), c.shown);
    }
}

TEST_F(MinimarketSaleScreenTest, TheChangeFollowsWhatIsTypedAndAnUnreadAmountIsSaidToBeDropped) {
    seed(ProductSeed("Arroz").price(1236).stock(5));
    open();
    tapProduct("Arroz"); // cash total $1.240
    auto* received = shell.find<QLineEdit>("receivedField");
    EXPECT_FALSE(visible("changeRow"));
    EXPECT_FALSE(visible("receivedNoteLabel"));

    // Tells apart two reasons for showing no change: the amount is readable but too small (no
    // note), or it cannot be read at all (note shown). An empty field is neither and shows
    // nothing.
    struct Case {
        const char* typed;
        std::optional<QString> change;
        bool unread;
    };
    // With a cash total of 1240, 2000 leaves 760 and 10.000 leaves 8760. An exact 1240 does show
    // the row, with $0. 10.00 is unreadable because two digits after a dot are no thousands group.
    const Case cases[] = {
        {"2", std::nullopt, false}, // below the total, as it is being typed
        {"2000", QStringLiteral("$760"), false},
        {"1240", QStringLiteral("$0"), false},
        {" 5000 ", QStringLiteral("$3.760"), false},
        {"10.000", QStringLiteral("$8.760"), false},
        {"$10.000", QStringLiteral("$8.760"), false},
        {"10.00", std::nullopt, true},
        {"diez mil", std::nullopt, true},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        received->clear();
        ShellFixture::type(received, QString::fromUtf8(c.typed));
        EXPECT_EQ(visible("changeRow"), c.change.has_value());
        if (c.change) {
            EXPECT_EQ(text("changeLabel"), "Vuelto");
            EXPECT_EQ(text("changeValue"), *c.change);
        }
        EXPECT_EQ(visible("receivedNoteLabel"), c.unread);
        if (c.unread) {
            EXPECT_EQ(text("receivedNoteLabel"), "Monto no reconocido (solo números, con puntos de miles "
                                                 "como 10.000): la venta se guardará sin él.");
        }
    }

    // Only cash is given change; the typed amount comes back with cash.
    ShellFixture::type(received, "2000");
    click("cardSegment");
    EXPECT_FALSE(visible("changeRow"));
    click("cashSegment");
    EXPECT_EQ(text("changeValue"), "$760");
    // A bigger cart, and the change follows it.
    tapProduct("Arroz");
    // Two units now total 2470 in cash, more than the 2000 received, so the change row has to
    // disappear instead of keeping the old $760.
    EXPECT_FALSE(visible("changeRow"));
}

TEST_F(MinimarketSaleScreenTest, ASecondClickOnCobrarChargesNothingMoreAndBackStillGuardsTheMenu) {
    seed(ProductSeed("Pan").price(1000).stock(5));
    // Fixes the double-click interval for this test, so that the waits below do not depend on the
    // desktop's setting.
    const DoubleClickInterval interval(400);
    Screen* menu = shell.current();
    // Goes in through the menu card, not through open(), because the test returns to that same
    // menu at the end.
    QTest::mouseClick(shell.find<QAbstractButton>("newSaleCard"), Qt::LeftButton);
    ASSERT_NE(qobject_cast<MinimarketSaleScreen*>(shell.current()), nullptr);
    // The product list may not have arrived when the screen appears, so the tap has to wait for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !products().products().empty(); }));
    tapProduct("Pan");

    // The first click charges and the counter stays for the next customer; the second finds an empty cart.
    click("chargeButton");
    click("chargeButton");
    EXPECT_NE(qobject_cast<MinimarketSaleScreen*>(shell.current()), nullptr);
    EXPECT_EQ(sales().sales().size(), 1U);

    // Leaving by Escape: a click straight after lands on nothing of the menu.
    QTest::keyClick(shell.window.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.current() == menu; }));
    QTest::mouseClick(shell.find<QAbstractButton>("reportsCard"), Qt::LeftButton);
    EXPECT_EQ(shell.current(), menu);
    // 450 ms is past the 400 ms interval set above, so the same click on the same card now counts
    // as a deliberate one and leaves the menu.
    QTest::qWait(450);
    QTest::mouseClick(shell.find<QAbstractButton>("reportsCard"), Qt::LeftButton);
    EXPECT_NE(shell.current(), menu);
}

TEST_F(MinimarketSaleScreenTest, AStoreThatCannotBeWrittenIsToldInSpanishAtTheCounter) {
    seed(ProductSeed("Pan").price(1000).stock(5));
    open();
    tapProduct("Pan");
    // The store writes through a log that it holds open, which a folder or file made read-only meanwhile
    // does not stop; a connection that may only read fails every write the same way.
    shell.store().connection().exec("PRAGMA query_only = ON");
    click("chargeButton");
    shell.store().connection().exec("PRAGMA query_only = OFF");
    // The controller keeps SQLite's own English text; turning it into advice for the cashier is
    // left to the notice.
    EXPECT_EQ(sales().errorMessage(), "attempt to write a readonly database");
    EXPECT_EQ(shell.notices().text(),
              "No se puede escribir en la base de datos de la tienda: el archivo o su "
              "carpeta es de solo lectura. Revisa sus permisos.");
    EXPECT_TRUE(sales().hasLines());
}

} // namespace

TEST_F(MinimarketSaleScreenTest, LinesChangeTheirQuantityAndACountBeforeAStarAddsManyUnits) {
    // Two units in stock, while the test puts up to 1008 in the cart: adding units does not look
    // at the stock.
    seed(ProductSeed("Leche").code("7801610001196").price(990).stock(2));
    seed(ProductSeed("Jamón").code("2002").type(ProductType::weighed).price(10000));
    open();
    auto* field = shell.find<QLineEdit>("searchField");

    // Typed before a code and Enter, as a scanner sends it, or before a search that lists one product.
    ShellFixture::type(field, "6*7801610001196");
    EXPECT_EQ(listedNames(), QStringList{"Leche"});
    pressEnterInSearch();
    ASSERT_EQ(sales().productLines().size(), 1U);
    EXPECT_EQ(sales().productLines()[0]->quantity(), 6);
    EXPECT_TRUE(field->text().isEmpty());
    // The part before the star is the count and only the rest is searched. One product is left
    // listed, so Enter adds three units to its line, 6 + 3 = 9, and 9 × 990 = 8910.
    ShellFixture::type(field, "3*lech");
    pressEnterInSearch();
    EXPECT_EQ(sales().productLines()[0]->quantity(), 9);
    EXPECT_EQ(cartRows()[0][1], "Cant: 9 un.");
    EXPECT_EQ(cartRows()[0][2], "$8.910");

    // Refused counts say why and add nothing; a weighed product is weighed, not counted.
    for (const char* typed : {"1000*7801610001196", "0*7801610001196", "2*2002"}) {
        SCOPED_TRACE(typed);
        // A count one above the limit, a count of zero, and a count on a weighed product. In all
        // three the text stays in the field for correction and the line keeps its 9 units.
        search(QString::fromLatin1(typed));
        pressEnterInSearch();
        EXPECT_EQ(field->text(), typed);
        EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
        EXPECT_EQ(sales().productLines().size(), 1U);
        EXPECT_EQ(sales().productLines()[0]->quantity(), 9);
        EXPECT_FALSE(openDialog<KilogramDialog>());
    }
    search("999*7801610001196");
    pressEnterInSearch();
    // The limit of 999 holds for one entry and not for the line: 9 + 999 = 1008 is accepted.
    EXPECT_EQ(sales().productLines()[0]->quantity(), 1008);
    search("1000*7801610001196");
    pressEnterInSearch();
    EXPECT_EQ(shell.notices().text(), "Con * se agregan de 1 a 999 unidades de una vez.");
    search("2*2002");
    pressEnterInSearch();
    EXPECT_EQ(shell.notices().text(), "Jamón se vende por kilo: se pesa, sin *.");

    // The quantity typed into a line's dialog, then − down to nothing.
    clickInCartRow(0, "changeQuantityButton");
    auto* units = openDialog<UnitsDialog>();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->findChild<QLineEdit*>("unitsField")->text(), "1008");
    answer(units, "unitsField", "0", "saveButton"); // no quantity: the dialog stays
    EXPECT_TRUE(units->isVisible());
    answer(units, "unitsField", "2", "saveButton");
    EXPECT_EQ(sales().productLines()[0]->quantity(), 2);
    clickInCartRow(0, "increaseQuantityButton");
    EXPECT_EQ(cartRows()[0][1], "Cant: 3 un.");
    // From 3 units, three steps down reach zero, and the line leaves the cart instead of staying
    // with no quantity.
    for (int i = 0; i < 3; ++i) {
        clickInCartRow(0, "decreaseQuantityButton");
    }
    EXPECT_TRUE(sales().productLines().empty());

    // A weighed line shows no − or +, and its weight changes through the kilogram dialog.
    search("2002");
    pressEnterInSearch();
    answer(openDialog<KilogramDialog>(), "kilogramsField", "0,5");
    // The row of a weighed line holds the same buttons as any other, so they are told apart by
    // object name and checked for being hidden, not for being absent.
    for (QToolButton* button : shell.find<QWidget>("cartLineRow")->findChildren<QToolButton*>()) {
        if (button->objectName() == "increaseQuantityButton" ||
            button->objectName() == "decreaseQuantityButton") {
            EXPECT_FALSE(button->isVisible());
        }
    }
    clickInCartRow(0, "changeQuantityButton");
    auto* kilograms = openDialog<KilogramDialog>();
    ASSERT_NE(kilograms, nullptr);
    // The edit dialog starts from the line's present weight, written with a comma and without
    // trailing zeros. Saving replaces it: 1250 g at 10000 per kilogram is 12500.
    EXPECT_EQ(kilograms->findChild<QLineEdit*>("kilogramsField")->text(), "0,5");
    answer(kilograms, "kilogramsField", "1,25", "saveButton");
    EXPECT_EQ(cartRows()[0][1], "Cant: 1,250 kg");
    EXPECT_EQ(cartRows()[0][2], "$12.500");
}

TEST_F(MinimarketSaleScreenTest, AScaleLabelAddsItsWeighedProductWithTheLabelsWeight) {
    QTemporaryDir preferences;
    // Sends the user's settings to a temporary folder where the platform honours this path, so
    // that the label setting written further down stays out of the real preferences. It comes
    // before the screen opens, since settings objects made earlier would keep the old place.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    seed(ProductSeed("Palta Hass").code("04046").type(ProductType::weighed).price(5990));
    seed(ProductSeed("Pan").code("00250").price(250));
    // A product whose own code reads as a label is that product, never a label.
    seed(ProductSeed("Caja de regalo").code("2099999012505").price(3000));
    open();
    auto* field = shell.find<QLineEdit>("searchField");
    // A scanned code, the grams it must add if it is a valid weight label, and the notice it must
    // raise. The gift box has neither grams nor notice, but still adds a unit.
    struct Case {
        const char* code;
        std::optional<std::int64_t> grams; // none: nothing added
        const char* notice;                // empty: none
    };
    // A label has two leading digits, five of product code, five of value and a check digit: 20
    // 04046 01250 6 is product 04046 with 1250 g. Product 00250 exists but is sold by unit, so its
    // label counts as not found. A wrong check digit makes the text an ordinary unknown code.
    const Case cases[] = {
        {"2004046012506", 1250, ""},
        {"2904046007505", 750, ""},
        {"2099999012505", std::nullopt, ""}, // the gift box, a unit
        {"2012345007505", std::nullopt, "Etiqueta de balanza: producto 12345 no encontrado."},
        {"2000250003002", std::nullopt, "Etiqueta de balanza: producto 00250 no encontrado."},
        {"2104046000005", std::nullopt, "La etiqueta de balanza de Palta Hass marca 0 g: pésalo de nuevo."},
        {"2004046012507", std::nullopt, "Código 2004046012507 no encontrado."}, // wrong check digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sales().clearCart();
        search(QString::fromLatin1(c.code));
        pressEnterInSearch();
        // The weight is already in the label, so asking for it would be wrong even for a weighed
        // product.
        EXPECT_FALSE(openDialog<KilogramDialog>());
        if (c.grams) {
            ASSERT_EQ(sales().productLines().size(), 1U);
            EXPECT_EQ(sales().productLines()[0]->product().name(), "Palta Hass");
            EXPECT_EQ(sales().productLines()[0]->quantity(), *c.grams);
            EXPECT_TRUE(field->text().isEmpty());
        } else {
            const bool giftBox = std::string_view(c.code) == "2099999012505";
            EXPECT_EQ(sales().productLines().size(), giftBox ? 1U : 0U);
        }
        // The cases without a notice come first, so none left over from an earlier case can be
        // mistaken for theirs. A null QString equals an empty one, so the empty literal matches
        // the lack of a notice.
        EXPECT_EQ(shell.notices().isShowing() ? shell.notices().text() : QString(),
                  QString::fromUtf8(c.notice));
    }

    // A price label: the grams that the price buys at the price per kilogram.
    QSettings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo"))
        .setValue("scale_labels/value_kind", "price");
    // The setting was changed with the screen already open, and the next scan has to follow it:
    // the label's value now means pesos and no longer grams.
    sales().clearCart();
    search("2204046014955");
    pressEnterInSearch();
    ASSERT_EQ(sales().productLines().size(), 1U);
    // The label's 01495 is 1495 pesos. At 5990 per kilogram that buys 249,58 g, rounded to 250.
    EXPECT_EQ(sales().productLines()[0]->quantity(), 250);
    // The subtotal is worked out again from the rounded grams: 5990 × 250 / 1000 = 1497,5, which
    // rounds to 1498. It can therefore differ by a few pesos from the 1495 printed on the label.
    EXPECT_EQ(sales().productLines()[0]->subtotalPesos(), 1498);
}
