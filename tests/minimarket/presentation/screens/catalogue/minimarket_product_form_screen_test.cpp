/*
 * Fills in the product form with clicks and typed text, presses its save button, and compares the
 * result with what the store then holds. A refusal shows up in one of two ways: as a message under
 * a field, when the form itself rejects the text, or as a notice, when saving fails further on. In
 * both cases the form must stay open with its texts. A successful save leaves the form, and since
 * that can happen after the click has returned, the tests wait for the current screen or the
 * stored products to change before reading them. The same form is tested for creating a product
 * and for editing one.
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_form_screen.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "screens/components/confirm_dialog.h"
#include "screens/components/switch_button.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "support/store_test_data.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// What a person types into the form; the defaults make a valid product sold by the unit.
struct Typed {
    ProductType type = ProductType::standard;
    QString name = QStringLiteral("Arroz");
    QString code = {};
    QString price = QStringLiteral("1990");
    // When false, fill presses the switch once, which turns tracking off because a new form starts
    // with it on.
    bool tracking = true;
    QString initialStock = QStringLiteral("10");
    std::optional<QString> alert = {}; // none: left as the form offers it
};

// Expects a newly opened form, with units chosen and tracking on. The type comes first because
// changing it sets the alert back to 3, which would wipe out an alert typed earlier.
void fill(ShellFixture& shell, const Typed& typed) {
    if (typed.type == ProductType::weighed) {
        QTest::mouseClick(shell.find<QPushButton>("kiloSegment"), Qt::LeftButton);
    }
    retype(shell.find<QLineEdit>("nameField"), typed.name);
    retype(shell.find<QLineEdit>("codeField"), typed.code);
    retype(shell.find<QLineEdit>("priceField"), typed.price);
    if (!typed.tracking) {
        QTest::mouseClick(shell.find<SwitchButton>("stockTrackingSwitch"), Qt::LeftButton);
    }
    // Typed even when the switch has just hidden the field. The case about hidden quantities needs
    // this, since it puts unreadable text there and expects the save to succeed.
    retype(shell.find<QLineEdit>("initialStockField"), typed.initialStock);
    if (typed.alert) {
        retype(shell.find<QLineEdit>("alertField"), *typed.alert);
    }
}

// Returns once the click has been handled. Messages under the fields can be read straight away,
// but a successful save has to be awaited by the caller.
void save(ShellFixture& shell) {
    QTest::mouseClick(shell.find<QPushButton>("saveButton"), Qt::LeftButton);
}

// The validation message under a field, or an empty text when it shows none.
QString messageOf(ShellFixture& shell, const char* errorLabel) {
    // The label exists whether or not it has something to say, so its visibility decides and a
    // hidden text counts as no message.
    auto* label = shell.find<QLabel>(errorLabel);
    return label->isVisible() ? label->text() : QString();
}

// Reads from the store and not from the product list's model, so the tests check what was really
// saved.
ProductList storedProducts(ShellFixture& shell) {
    return shell.store().products()->listActive();
}

MinimarketProductFormScreen* openEditing(ShellFixture& shell, const Product& product) {
    auto* form = new MinimarketProductFormScreen(shell.window->shell(), product);
    shell.navigator().push(form);
    // Gives the event loop a moment to finish showing the form before a test touches its fields.
    QTest::qWait(30);
    return form;
}

TEST(MinimarketProductFormScreen, ShowsItsFieldsForEachSaleType) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    openScreen<MinimarketProductFormScreen>(shell);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Nuevo producto");
    EXPECT_TRUE(shell.find<QPushButton>("unitSegment")->isChecked());
    EXPECT_EQ(shell.find<QPushButton>("unitSegment")->text(), "Unidad");
    EXPECT_EQ(shell.find<QPushButton>("kiloSegment")->text(), "Kilo");
    EXPECT_EQ(shell.find<QLabel>("nameLabel")->text(), "Nombre");
    EXPECT_EQ(shell.find<QLabel>("codeLabel")->text(), "Código (opcional)");
    // Scanning is an action, not a push button, so it has to be looked up as a QAction.
    EXPECT_EQ(shell.find<QAction>("scanButton")->toolTip(), "Escanear código");
    EXPECT_EQ(shell.find<SwitchButton>("stockTrackingSwitch")->text(), "Controlar stock");
    EXPECT_TRUE(shell.find<SwitchButton>("stockTrackingSwitch")->isChecked());
    EXPECT_EQ(shell.find<QLineEdit>("alertField")->text(), "3");
    EXPECT_EQ(shell.find<QPushButton>("saveButton")->text(), "Guardar");

    struct Labels {
        const char* segment;
        const char* price;
        const char* initialStock;
        const char* alert;
    };
    // Kilo goes first because the form starts on units. Each of the two presses is then a real
    // change, and the labels have to be rewritten both ways.
    for (const Labels& labels :
         {Labels{"kiloSegment", "Precio por kg", "Stock inicial (kg)", "Alerta bajo (kg)"},
          Labels{"unitSegment", "Precio por unidad", "Stock inicial (unidades)", "Alerta bajo (unidades)"}}) {
        SCOPED_TRACE(labels.segment);
        QTest::mouseClick(shell.find<QPushButton>(labels.segment), Qt::LeftButton);
        EXPECT_TRUE(shell.find<QPushButton>(labels.segment)->isChecked());
        EXPECT_EQ(shell.find<QLabel>("priceLabel")->text(), labels.price);
        EXPECT_EQ(shell.find<QLabel>("initialStockLabel")->text(), labels.initialStock);
        EXPECT_EQ(shell.find<QLabel>("alertLabel")->text(), labels.alert);
    }
}

TEST(MinimarketProductFormScreen, ValidatesWhatIsShownAndConvertsTypedQuantities) {
    struct Case {
        const char* what;
        Typed typed;
        // Expected messages under name, price, initial stock and alert (empty: none).
        QString nameMessage, priceMessage, initialMessage, alertMessage;
        // When every field passes: the stored stock and threshold.
        std::optional<std::int64_t> stock, threshold;
    };
    // These texts tell the refusals apart: nothing entered, text that cannot be read as a
    // quantity, text that cannot be read as pesos, and a readable number that is too large.
    const QString required = QStringLiteral("Requerido");
    const QString badQuantity = QStringLiteral("Cantidad inválida");
    const QString badPesos = QStringLiteral("Ingrese pesos");
    const QString pesosLimit = QStringLiteral("Máximo $999.999.999");
    const QString unitsLimit = QStringLiteral("Máximo 1.000.000 unidades");
    // 1.000 kg is 1,000,000 g, so in stored units the limit for weight is the same number as the
    // limit for units.
    const QString kilogramsLimit = QStringLiteral("Máximo 1.000 kg");
    // Without an alert the field keeps the 3 that the form offers, which is why weighed cases
    // expect a stored threshold of 3000 g and unit cases expect 3.
    const auto weighed = [](QString initial, std::optional<QString> alert = std::nullopt) {
        return Typed{
            .type = ProductType::weighed, .initialStock = std::move(initial), .alert = std::move(alert)};
    };
    const auto units = [](QString initial, std::optional<QString> alert = std::nullopt) {
        return Typed{.initialStock = std::move(initial), .alert = std::move(alert)};
    };
    // Kilograms are stored as whole grams: 1,25 gives 1250, 0,0005 is half a gram and gives 1,
    // 0,0015 gives 2, and 1,0004 drops to 1000. A point is a decimal sign, so 1.500 kg is 1500 g,
    // while units refuse it. At the upper end 1000,0005 kg rounds to 1,000,001 g, one too many.
    // The price 9223372036854775808 is one more than a signed 64-bit integer can hold, and must
    // still get the message about the limit, not the one about unreadable pesos.
    const Case cases[] = {
        {"kilograms with a comma", weighed("1,25"), {}, {}, {}, {}, 1250, 3000},
        {"kilograms with a point", weighed("0.5"), {}, {}, {}, {}, 500, 3000},
        {"whole kilograms", weighed("2"), {}, {}, {}, {}, 2000, 3000},
        {"a point is never a thousands separator", weighed(" 1.500 "), {}, {}, {}, {}, 1500, 3000},
        {"half a gram rounds away from zero",
         weighed("0,0005", QStringLiteral("0,0015")),
         {},
         {},
         {},
         {},
         1,
         2},
        {"under half a gram rounds to none", weighed("1,0004"), {}, {}, {}, {}, 1000, 3000},
        {"a negative kilogram count", weighed("-0,0001"), {}, {}, badQuantity, {}, {}, {}},
        {"an exponent", weighed("1e3"), {}, {}, badQuantity, {}, {}, {}},
        {"units with a comma", units("1,5"), {}, {}, badQuantity, {}, {}, {}},
        {"units with a point", units("1.5"), {}, {}, badQuantity, {}, {}, {}},
        {"units with a thousands separator", units("1.500"), {}, {}, badQuantity, {}, {}, {}},
        {"negative units", units("-1"), {}, {}, badQuantity, {}, {}, {}},
        {"zero units", units("0", QStringLiteral(" 7 ")), {}, {}, {}, {}, 0, 7},
        {"no initial stock", units(""), {}, {}, required, {}, {}, {}},
        {"a blank initial stock", units("   "), {}, {}, required, {}, {}, {}},
        {"an emptied alert", units("4", QStringLiteral("")), {}, {}, {}, {}, 4, std::nullopt},
        {"a blank alert", units("4", QStringLiteral("  ")), {}, {}, {}, {}, 4, std::nullopt},
        {"an unreadable alert", units("4", QStringLiteral("poco")), {}, {}, {}, badQuantity, {}, {}},
        {"a negative alert", units("4", QStringLiteral("-2")), {}, {}, {}, badQuantity, {}, {}},
        {"a blank name", Typed{.name = QStringLiteral("   ")}, required, {}, {}, {}, {}, {}},
        {"units beyond the limit", units("1000001"), {}, {}, unitsLimit, {}, {}, {}},
        {"units at the limit",
         units("1000000", QStringLiteral("1000000")),
         {},
         {},
         {},
         {},
         1'000'000,
         1'000'000},
        {"an alert beyond the limit",
         units("4", QStringLiteral("99999999999999999999")),
         {},
         {},
         {},
         unitsLimit,
         {},
         {}},
        {"kilograms beyond the limit",
         weighed("1000,0005", QStringLiteral("1001")),
         {},
         {},
         kilogramsLimit,
         kilogramsLimit,
         {},
         {}},
        {"kilograms at the limit",
         weighed("1000", QStringLiteral("1000")),
         {},
         {},
         {},
         {},
         1'000'000,
         1'000'000},
        {"a price beyond the limit",
         Typed{.price = QStringLiteral("1000000000")},
         {},
         pesosLimit,
         {},
         {},
         {},
         {}},
        {"a price beyond 64 bits",
         Typed{.price = QStringLiteral("9223372036854775808")},
         {},
         pesosLimit,
         {},
         {},
         {},
         {}},
        {"a price at the limit", Typed{.price = QStringLiteral("999999999")}, {}, {}, {}, {}, 10, 3},
        {"pesos with a comma", Typed{.price = QStringLiteral("1990,5")}, {}, badPesos, {}, {}, {}, {}},
        {"a point that groups no thousands",
         Typed{.price = QStringLiteral("1.99")},
         {},
         badPesos,
         {},
         {},
         {},
         {}},
        {"no price", Typed{.price = QString()}, {}, badPesos, {}, {}, {}, {}},
        {"everything wrong at once",
         Typed{.name = QString(),
               .price = QStringLiteral("x"),
               .initialStock = QString(),
               .alert = QStringLiteral("y")},
         required,
         badPesos,
         required,
         badQuantity,
         {},
         {}},
        {"hidden quantities are not checked",
         Typed{.tracking = false, .initialStock = QStringLiteral("x"), .alert = QStringLiteral("y")},
         {},
         {},
         {},
         {},
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own shell and store, so exactly one stored product can be expected
        // after a valid case and none after a refused one.
        ShellFixture shell(ShellFixture::Store::onboarded);
        auto* form = openScreen<MinimarketProductFormScreen>(shell);
        fill(shell, c.typed);
        save(shell);

        // A case expects to be saved when it lists no message at all, so leaving out an expected
        // message turns it into a case that must succeed.
        const bool valid = c.nameMessage.isEmpty() && c.priceMessage.isEmpty() &&
                           c.initialMessage.isEmpty() && c.alertMessage.isEmpty();
        if (!valid) {
            // All four labels are compared, including the ones expected to be empty, so a message
            // under the wrong field fails as well.
            EXPECT_EQ(shell.current(), form);
            EXPECT_EQ(messageOf(shell, "nameErrorLabel"), c.nameMessage);
            EXPECT_EQ(messageOf(shell, "priceErrorLabel"), c.priceMessage);
            EXPECT_EQ(messageOf(shell, "initialStockErrorLabel"), c.initialMessage);
            EXPECT_EQ(messageOf(shell, "alertErrorLabel"), c.alertMessage);
            EXPECT_TRUE(storedProducts(shell).empty());
            continue;
        }
        ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
        const ProductList products = storedProducts(shell);
        ASSERT_EQ(products.size(), 1u);
        const Product& product = products[0];
        EXPECT_EQ(product.type(), c.typed.type);
        EXPECT_EQ(product.stockTracking(), c.typed.tracking);
        // With tracking off both quantities are expected to be absent, which is different from a
        // stock of 0. An emptied alert likewise stores no threshold.
        EXPECT_EQ(product.stockOnHand(), c.stock);
        EXPECT_EQ(product.stockThreshold(), c.threshold);
        // Compared as text, so a valid case in this table has to type its price in plain digits.
        // Grouped prices have a test of their own.
        EXPECT_EQ(QString::number(product.salePrice().pesos), c.typed.price);
    }
}

// In a price the point groups thousands, so 1.990 is 1990 pesos, whereas in a quantity it is a
// decimal sign. A peso sign and spaces around the number are ignored.
TEST(MinimarketProductFormScreen, APriceIsReadAsTheShopWritesIt) {
    for (const auto& [typed, pesos] : {std::pair{"1.990", 1990}, std::pair{"$1.990", 1990},
                                       std::pair{" $ 20.000 ", 20000}, std::pair{"1990", 1990}}) {
        SCOPED_TRACE(typed);
        ShellFixture shell(ShellFixture::Store::onboarded);
        auto* form = openScreen<MinimarketProductFormScreen>(shell);
        fill(shell, Typed{.price = QString::fromUtf8(typed)});
        save(shell);
        ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
        ASSERT_EQ(storedProducts(shell).size(), 1u);
        EXPECT_EQ(storedProducts(shell)[0].salePrice().pesos, pesos);
    }
}

// Goes through four situations in one shell: an untouched new form, a new form with only a price,
// an edit with no change, and an edit with one change. Only the second and fourth may ask.
TEST(MinimarketProductFormScreen, EscapeOnAFormWithSomethingTypedAsksBeforeDiscardingIt) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    const auto escape = [&] {
        // The window is active again once a dialog has closed, as a window manager makes it.
        shell.window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
        QTest::keyClick(shell.find<QLineEdit>("nameField"), Qt::Key_Escape);
        QTest::qWait(30);
    };
    // Gives null when no dialog is open. It is looked up again each time, because each press of
    // Escape that asks brings up a dialog of its own.
    const auto confirmDialog = [&] {
        return shell.window->findChild<ConfirmDialog*>("confirmDialog");
    };
    // The screen below the form, which has to be current again whenever the form is really left.
    Screen* menu = shell.current();

    // Nothing typed: nothing to lose.
    openScreen<MinimarketProductFormScreen>(shell);
    escape();
    EXPECT_EQ(shell.current(), menu);
    EXPECT_EQ(confirmDialog(), nullptr);

    auto* form = openScreen<MinimarketProductFormScreen>(shell);
    // A price alone is enough to be asked, though the form could not be saved like this with its
    // name still blank.
    retype(shell.find<QLineEdit>("priceField"), QStringLiteral("1.500"));
    escape();
    EXPECT_EQ(shell.current(), form);
    ASSERT_NE(confirmDialog(), nullptr);
    EXPECT_EQ(confirmDialog()->findChild<QLabel*>("dialogTextLabel")->text(),
              "El producto nuevo no se ha guardado. ¿Salir sin guardarlo?");
    QTest::mouseClick(confirmDialog()->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTest::qWait(30);
    // Cancelling goes back to the same form object with the typed text untouched, so the second
    // Escape has something to ask about again.
    EXPECT_EQ(shell.current(), form);
    EXPECT_EQ(shell.find<QLineEdit>("priceField")->text(), "1.500");

    escape();
    ASSERT_NE(confirmDialog(), nullptr);
    QTest::mouseClick(confirmDialog()->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shell.current() == menu; }));
    EXPECT_TRUE(storedProducts(shell).empty());

    // Editing: only a change asks.
    const Product bag = seedProduct(shell.store(), ProductSeed("Bolsa").price(50));
    openEditing(shell, bag);
    escape();
    EXPECT_EQ(shell.current(), menu);
    form = openEditing(shell, bag);
    // Pressing one category chip counts as a change even though no text field was touched.
    QTest::mouseClick(shell.find<QWidget>("categoryChips")->findChildren<QPushButton*>("categoryChip")[0],
                      Qt::LeftButton);
    escape();
    EXPECT_EQ(shell.current(), form);
    ASSERT_NE(confirmDialog(), nullptr);
    EXPECT_EQ(confirmDialog()->findChild<QLabel*>("dialogTextLabel")->text(),
              "Los cambios de \"Bolsa\" no se han guardado. ¿Salir sin guardarlos?");
}

// Switches tracking on for a product that had none, and then tries to switch it off while stock is
// left. The first needs a count, and the second is refused until the stock is 0.
TEST(MinimarketProductFormScreen, EditingTurnsStockTrackingOnWithTheStockCountedNowOrOffAtZero) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    Screen* menu = shell.current();
    const Product bag = seedProduct(shell.store(), ProductSeed("Bolsa").price(50));
    openEditing(shell, bag);
    auto* tracking = shell.find<SwitchButton>("stockTrackingSwitch");
    ASSERT_TRUE(tracking->isEnabled());
    EXPECT_FALSE(shell.find<QLineEdit>("initialStockField")->isVisible());
    QTest::mouseClick(tracking, Qt::LeftButton);
    ASSERT_TRUE(shell.find<QLineEdit>("initialStockField")->isVisible());
    EXPECT_EQ(shell.find<QLabel>("initialStockLabel")->text(), "Stock contado ahora (unidades)");
    // Saved with the count still blank, to show that switching tracking on does not quietly assume
    // a stock of 0.
    save(shell);
    EXPECT_EQ(messageOf(shell, "initialStockErrorLabel"), "Requerido");
    retype(shell.find<QLineEdit>("initialStockField"), QStringLiteral("25"));
    save(shell);
    ASSERT_TRUE(eventually([&] { return shell.current() == menu; }));
    EXPECT_EQ(storedStock(shell.store(), bag.id()), 25);
    // The counted 25 is stored with a single movement of +25, so the movements add up to the stock
    // on hand.
    const std::vector<MovementRow> movements = storedMovements(shell.store());
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].reason, "correction");
    EXPECT_EQ(movements[0].delta, 25);

    // Off again: refused while 25 are counted.
    const Product tracked = *shell.store().products()->getActiveById(bag.id());
    auto* form = openEditing(shell, tracked);
    QTest::mouseClick(shell.find<SwitchButton>("stockTrackingSwitch"), Qt::LeftButton);
    EXPECT_FALSE(shell.find<QLineEdit>("initialStockField")->isVisible());
    // No message appears under a field here. The refusal arrives as a notice that names the 25
    // units left, and the stored stock stays as it was.
    save(shell);
    ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
    EXPECT_EQ(shell.notices().text(),
              "Para dejar de controlar el stock de Bolsa, primero ajústalo a 0: quedan 25 un.");
    EXPECT_EQ(shell.current(), form);
    EXPECT_EQ(storedStock(shell.store(), bag.id()), 25);
}

TEST(MinimarketProductFormScreen, MessagesStayUntilTheNextPress) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    auto* form = openScreen<MinimarketProductFormScreen>(shell);
    fill(shell, Typed{.name = QString()});
    save(shell);
    EXPECT_EQ(messageOf(shell, "nameErrorLabel"), "Requerido");
    ShellFixture::type(shell.find<QLineEdit>("nameField"), QStringLiteral("Arroz"));
    // Correcting the text does not clear the message. The fields are checked again at the next
    // press of save, which then succeeds.
    EXPECT_EQ(messageOf(shell, "nameErrorLabel"), "Requerido");
    save(shell);
    ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
    EXPECT_EQ(storedProducts(shell).size(), 1u);
}

// The alert typed for units is dropped when the type changes, since 10 units and 10 kg are very
// different limits. The initial stock keeps its text, so the 2 typed as units is saved as 2 kg,
// that is 2000 g.
TEST(MinimarketProductFormScreen, ChangingTheTypePutsTheAlertBackToThreeInTheNewUnit) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    auto* form = openScreen<MinimarketProductFormScreen>(shell);
    fill(shell, Typed{.initialStock = QStringLiteral("2"), .alert = QStringLiteral("10")});
    QTest::mouseClick(shell.find<QPushButton>("kiloSegment"), Qt::LeftButton);
    EXPECT_EQ(shell.find<QLineEdit>("alertField")->text(), "3");
    EXPECT_EQ(shell.find<QLineEdit>("initialStockField")->text(), "2");
    // Pressing the chosen segment again changes nothing.
    retype(shell.find<QLineEdit>("alertField"), QStringLiteral("4"));
    // The 4 stands for an alert a person has just typed. Pressing the segment that is already
    // chosen must not count as a change of type and put it back to 3.
    QTest::mouseClick(shell.find<QPushButton>("kiloSegment"), Qt::LeftButton);
    EXPECT_TRUE(shell.find<QPushButton>("kiloSegment")->isChecked());
    EXPECT_EQ(shell.find<QLineEdit>("alertField")->text(), "4");
    retype(shell.find<QLineEdit>("alertField"), QStringLiteral("3"));
    save(shell);

    ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
    const ProductList products = storedProducts(shell);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].stockUnit(), StockUnit::gram);
    EXPECT_EQ(products[0].stockOnHand(), 2000);
    EXPECT_EQ(products[0].stockThreshold(), 3000);
}

// Switching off only hides the fields. Their texts survive, so switching on again by mistake or on
// purpose costs no retyping.
TEST(MinimarketProductFormScreen, TheSwitchHidesTheQuantitiesAndKeepsTheirTexts) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    openScreen<MinimarketProductFormScreen>(shell);
    retype(shell.find<QLineEdit>("initialStockField"), QStringLiteral("5"));
    auto* tracking = shell.find<SwitchButton>("stockTrackingSwitch");
    QTest::mouseClick(tracking, Qt::LeftButton);
    EXPECT_FALSE(tracking->isChecked());
    EXPECT_FALSE(shell.find<QLineEdit>("initialStockField")->isVisible());
    EXPECT_FALSE(shell.find<QLineEdit>("alertField")->isVisible());
    QTest::mouseClick(tracking, Qt::LeftButton);
    EXPECT_TRUE(shell.find<QLineEdit>("initialStockField")->isVisible());
    EXPECT_EQ(shell.find<QLineEdit>("initialStockField")->text(), "5");
    EXPECT_EQ(shell.find<QLineEdit>("alertField")->text(), "3");
}

TEST(MinimarketProductFormScreen, SendsNameAndCodeAsTypedAndTheChosenCategoriesInOrder) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    auto* form = openScreen<MinimarketProductFormScreen>(shell);
    const auto& categories = shell.registry->get<MinimarketProductController>().categories();
    ASSERT_EQ(categories.size(), 7u);
    EXPECT_EQ(shell.find<QLabel>("categoriesHeading")->text(), "Categorías");
    EXPECT_TRUE(shell.find<QLabel>("categoriesHeading")->isVisible());
    QList<QPushButton*> chips =
        shell.find<QWidget>("categoryChips")->findChildren<QPushButton*>("categoryChip");
    ASSERT_EQ(chips.size(), 7);
    // The chips follow the controller's order, so a chip's index can be used below to find the id
    // of its category.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chips[i]->text(), categories[static_cast<std::size_t>(i)].name());
    }

    // Chosen: the fifth, then the second, then the third; the third unchosen again.
    for (int i : {4, 1, 2, 2}) {
        // Each press toggles, so pressing index 2 twice leaves it unchosen, and 4 followed by 1
        // remain.
        QTest::mouseClick(chips[i], Qt::LeftButton);
    }
    EXPECT_TRUE(chips[4]->isChecked());
    EXPECT_FALSE(chips[2]->isChecked());
    fill(shell, Typed{.name = QStringLiteral("  Arroz grado 1  "), .code = QStringLiteral("  A-1  ")});
    save(shell);

    ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
    const ProductList products = storedProducts(shell);
    ASSERT_EQ(products.size(), 1u);
    // The spaces around the name and the code are gone in the store, while the space inside the
    // name stays.
    EXPECT_EQ(products[0].name(), "Arroz grado 1");
    ASSERT_TRUE(products[0].code());
    EXPECT_EQ(products[0].code()->value(), "A-1");
    // Read by rowid, which gives the order in which the links were written. They must follow the
    // order of the presses, 4 before 1, and not the order of the chips.
    SQLite::Statement links(shell.store().connection(),
                            "SELECT category_id FROM product_categories ORDER BY rowid");
    std::vector<QString> linked;
    while (links.executeStep()) {
        linked.push_back(QString::fromStdString(links.getColumn(0).getString()));
    }
    EXPECT_EQ(linked, (std::vector<QString>{categories[4].id(), categories[1].id()}));
}

TEST(MinimarketProductFormScreen, WithoutCategoriesShowsNoHeadingAndABlankCodeIsNoCode) {
    ShellFixture shell; // never onboarded: no categories
    auto* form = openScreen<MinimarketProductFormScreen>(shell);
    EXPECT_FALSE(shell.find<QLabel>("categoriesHeading")->isVisible());
    EXPECT_TRUE(shell.find<QWidget>("categoryChips")->findChildren<QPushButton*>().isEmpty());
    // One product without a code is already there, so saving a second one also proves that a blank
    // code does not count as a code in use.
    seedProduct(shell.store(), ProductSeed("Sin código previo"));
    fill(shell, Typed{.code = QStringLiteral("    ")});
    save(shell);

    ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
    const ProductList products = storedProducts(shell);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_FALSE(products[0].code());
    EXPECT_EQ(rowCount(shell.store(), "product_categories"), 0);
}

// Both cases pass the form's own checks and are turned down when saving. ' ABC ' collides with the
// stored ABC once its spaces are removed, and -100 is readable as pesos but refused for being
// negative.
TEST(MinimarketProductFormScreen, ARefusedCreationSaysWhyAndKeepsTheForm) {
    struct Case {
        const char* what;
        Typed typed;
        QString notice;
    };
    const Case cases[] = {
        {"a code in use", Typed{.code = QStringLiteral(" ABC ")},
         QStringLiteral("Ya hay un producto con el código ABC: usa otro código o déjalo vacío.")},
        {"a negative price refused by the store", Typed{.price = QStringLiteral("-100")},
         QStringLiteral("El precio no puede ser negativo: escribe 0 o más pesos.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellFixture shell(ShellFixture::Store::onboarded);
        seedProduct(shell.store(), ProductSeed("Existente").code("ABC"));
        auto* form = openScreen<MinimarketProductFormScreen>(shell);
        fill(shell, c.typed);
        save(shell);

        ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
        EXPECT_EQ(shell.notices().text(), c.notice);
        EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
        EXPECT_EQ(shell.current(), form);
        // The form keeps the texts exactly as they were typed, and the button is enabled again
        // with its usual label, so the person can correct one field and try again.
        EXPECT_EQ(shell.find<QLineEdit>("nameField")->text(), c.typed.name);
        EXPECT_EQ(shell.find<QLineEdit>("priceField")->text(), c.typed.price);
        auto* button = shell.find<QPushButton>("saveButton");
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text(), "Guardar");
        EXPECT_EQ(storedProducts(shell).size(), 1u);
    }
}

TEST(MinimarketProductFormScreen, AFailingModelListenerIsShownAndTheFormCanBeSavedAgain) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    seedProduct(shell.store(), ProductSeed("Existente").code("ABC"));
    auto* form = openScreen<MinimarketProductFormScreen>(shell);
    // Makes the listener throw on the first notification only. std::exchange clears the flag
    // before the throw, so the second save goes through the same listener undisturbed.
    bool armed = true;
    QObject::connect(&shell.registry->get<MinimarketProductController>(),
                     &MinimarketProductController::changed, form, [&] {
                         if (std::exchange(armed, false)) {
                             throw std::runtime_error("Listener failed");
                         }
                     });
    // This code is already in use, yet the notice expected below is the listener's error and not
    // the one about the code.
    fill(shell, Typed{.code = QStringLiteral("ABC")});
    save(shell);

    ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
    EXPECT_EQ(shell.notices().text(), "Listener failed");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_EQ(shell.current(), form);
    auto* button = shell.find<QPushButton>("saveButton");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Guardar");

    // Another code is needed here, because with ABC the second attempt would be refused as a
    // duplicate even with the listener quiet.
    retype(shell.find<QLineEdit>("codeField"), QStringLiteral("XYZ"));
    save(shell);
    ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
    EXPECT_EQ(storedProducts(shell).size(), 2u);
}

// Looks at the button from inside the save, through the controller's signal. The extra press made
// there must do nothing, so one product is stored and not two.
TEST(MinimarketProductFormScreen, TheButtonIsDisabledWhileTheModelSaves) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    auto* form = openScreen<MinimarketProductFormScreen>(shell);
    auto* button = shell.find<QPushButton>("saveButton");
    std::vector<std::pair<bool, QString>> seen;
    // The model notifies while it saves; a second press then finds the button disabled.
    QObject::connect(&shell.registry->get<MinimarketProductController>(),
                     &MinimarketProductController::changed, form, [&] {
                         seen.emplace_back(button->isEnabled(), button->text());
                         QTest::mouseClick(button, Qt::LeftButton);
                     });
    fill(shell, Typed{});
    save(shell);

    ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
    // Without this check the loop below would pass on an empty list, when no notification had come
    // during the save.
    ASSERT_FALSE(seen.empty());
    for (const auto& [enabled, text] : seen) {
        EXPECT_FALSE(enabled);
        EXPECT_EQ(text, "Guardando...");
    }
    EXPECT_EQ(storedProducts(shell).size(), 1u);
}

TEST(MinimarketProductFormScreen, EditingShowsTheProductWithItsTypeFixed) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    const auto& categories = shell.registry->get<MinimarketProductController>().categories();
    ASSERT_EQ(categories.size(), 7u);
    const Product cheese = seedProduct(
        shell.store(),
        ProductSeed("Queso").type(ProductType::weighed).price(8990).stock(1500).threshold(250).code("QG"));
    // Linked as index 3 and then 0. The chips must show both as chosen whatever the order of
    // linking.
    shell.store().categories()->assignToProduct({categories[3].id(), categories[0].id()}, cheese.id());
    openEditing(shell, cheese);

    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Editar producto");
    EXPECT_TRUE(shell.find<QPushButton>("kiloSegment")->isChecked());
    EXPECT_FALSE(shell.find<QPushButton>("kiloSegment")->isEnabled());
    EXPECT_FALSE(shell.find<QPushButton>("unitSegment")->isEnabled());
    EXPECT_TRUE(shell.find<SwitchButton>("stockTrackingSwitch")->isChecked());
    EXPECT_TRUE(shell.find<SwitchButton>("stockTrackingSwitch")->isEnabled());
    for (const char* segment : {"unitSegment", "kiloSegment"}) {
        EXPECT_TRUE(
            shell.find<QPushButton>(segment)->toolTip().startsWith("El tipo de venta no se puede cambiar"))
            << segment;
    }
    // The initial stock is hidden for a product that is already tracked. Its stock of 1500 g must
    // also come through the save unchanged, as checked at the end.
    EXPECT_FALSE(shell.find<QLineEdit>("initialStockField")->isVisible());
    EXPECT_EQ(shell.find<QLineEdit>("nameField")->text(), "Queso");
    EXPECT_EQ(shell.find<QLineEdit>("codeField")->text(), "QG");
    EXPECT_EQ(shell.find<QLineEdit>("priceField")->text(), "8990");
    EXPECT_EQ(shell.find<QLabel>("priceLabel")->text(), "Precio por kg");
    // The stored 250 g is shown as 0,25, in kilograms and with a comma, the form in which a typed
    // alert is read back.
    EXPECT_EQ(shell.find<QLineEdit>("alertField")->text(), "0,25");
    QList<QPushButton*> chips =
        shell.find<QWidget>("categoryChips")->findChildren<QPushButton*>("categoryChip");
    ASSERT_EQ(chips.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chips[i]->isChecked(), i == 0 || i == 3) << i;
    }

    // The same checks as creating, with the same texts; the alert is read in kilograms.
    retype(shell.find<QLineEdit>("nameField"), QStringLiteral("  "));
    retype(shell.find<QLineEdit>("priceField"), QStringLiteral("1.99"));
    retype(shell.find<QLineEdit>("alertField"), QStringLiteral("-1"));
    save(shell);
    EXPECT_EQ(messageOf(shell, "nameErrorLabel"), "Requerido");
    EXPECT_EQ(messageOf(shell, "priceErrorLabel"), "Ingrese pesos");
    EXPECT_EQ(messageOf(shell, "alertErrorLabel"), "Cantidad inválida");

    retype(shell.find<QLineEdit>("nameField"), QStringLiteral("Queso gauda"));
    retype(shell.find<QLineEdit>("priceField"), QStringLiteral("9490"));
    retype(shell.find<QLineEdit>("alertField"), QStringLiteral("0,5"));
    // This chip was chosen, so the press removes it and only the category at index 0 should remain
    // linked.
    QTest::mouseClick(chips[3], Qt::LeftButton);
    save(shell);
    // Waits until the form is no longer the current screen, recognised by its object name. The
    // check for null comes first because the name cannot be read without a screen.
    ASSERT_TRUE(eventually([&] {
        return shell.current() == nullptr || shell.current()->objectName() != "minimarketProductFormScreen";
    }));
    const Product stored = *shell.store().products()->getActiveById(cheese.id());
    EXPECT_EQ(stored.name(), "Queso gauda");
    EXPECT_EQ(stored.salePrice().pesos, 9490);
    EXPECT_EQ(stored.stockThreshold(), 500);
    EXPECT_EQ(stored.stockOnHand(), 1500);
    EXPECT_EQ(shell.store().categories()->listIdsForProduct(cheese.id()),
              std::vector<QString>{categories[0].id()});
}

TEST(MinimarketProductFormScreen, EditingRefusesAnotherProductsCodeButKeepsItsOwn) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    seedProduct(shell.store(), ProductSeed("Leche").code("LE"));
    const Product bag = seedProduct(shell.store(), ProductSeed("Bolsa").price(50).code("BO"));
    auto* form = openEditing(shell, bag);
    // The bag has no stock tracking, so the whole group of quantities stays out of sight.
    EXPECT_FALSE(shell.find<QWidget>("quantityFields")->isVisible());

    retype(shell.find<QLineEdit>("codeField"), QStringLiteral("LE"));
    save(shell);
    ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
    EXPECT_EQ(shell.notices().text(), "Ya hay un producto con el código LE: usa otro código o déjalo vacío.");
    EXPECT_EQ(shell.current(), form);

    // Going back to its own code must not be taken for a duplicate of itself. The price changes
    // too, so the stored 100 proves that this save really took place.
    retype(shell.find<QLineEdit>("codeField"), QStringLiteral("BO"));
    retype(shell.find<QLineEdit>("priceField"), QStringLiteral("100"));
    save(shell);
    ASSERT_TRUE(eventually([&] { return shell.current() != form; }));
    EXPECT_EQ(shell.store().products()->getActiveById(bag.id())->salePrice().pesos, 100);
}

TEST(MinimarketProductFormScreen, TheNetCostIsOptionalAndKeptPerUnitOrPerKilogram) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    openScreen<MinimarketProductFormScreen>(shell);
    EXPECT_EQ(shell.find<QLabel>("costLabel")->text(), "Costo neto por unidad");
    fill(shell, {.name = QStringLiteral("Sin costo")});
    save(shell);
    // Waits for the number of stored products instead of the screen, which tells directly that
    // this save has reached the store.
    ASSERT_TRUE(eventually([&] { return storedProducts(shell).size() == 1; }));
    EXPECT_FALSE(storedProducts(shell)[0].costPesos());

    openScreen<MinimarketProductFormScreen>(shell);
    fill(
        shell,
        {.type = ProductType::weighed, .name = QStringLiteral("Queso"), .initialStock = QStringLiteral("2")});
    EXPECT_EQ(shell.find<QLabel>("costLabel")->text(), "Costo neto por kg");
    // A negative cost is refused by the form itself with a message under the field, whereas a
    // negative price passes the form and is refused on saving. Decimals and words are unreadable
    // as pesos.
    for (const char* refused : {"-5", "12,5", "mil"}) {
        retype(shell.find<QLineEdit>("costField"), QString::fromLatin1(refused));
        save(shell);
        EXPECT_EQ(messageOf(shell, "costErrorLabel"), "Ingrese pesos") << refused;
    }
    retype(shell.find<QLineEdit>("costField"), QStringLiteral(" 5200 "));
    save(shell);
    ASSERT_TRUE(eventually([&] { return storedProducts(shell).size() == 2; }));
    // The cheese is expected at the front of the stored list, ahead of the product without a cost,
    // and the last wait below relies on that position too.
    const Product cheese = storedProducts(shell)[0];
    EXPECT_EQ(cheese.costPesos(), 5200);

    // Shown when the product is edited, and changed there.
    openEditing(shell, cheese);
    EXPECT_EQ(shell.find<QLineEdit>("costField")->text(), "5200");
    retype(shell.find<QLineEdit>("costField"), QStringLiteral("5400"));
    save(shell);
    // The new cost is awaited in the store, because the number of products stays at 2 when one is
    // edited and could not show that the save is done.
    ASSERT_TRUE(eventually([&] { return storedProducts(shell)[0].costPesos() == 5400; }));
}

} // namespace
