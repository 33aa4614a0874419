/*
 * Types amounts and quantities into the two counter dialogs with simulated key presses and checks
 * what a cashier would see. The outcome is read back from the dialog itself: an accepted entry
 * closes it, a refused one leaves it open with the reason in a label. The dialogs are opened with
 * show(), which returns at once, so the checks can run right after the key press.
 */
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/counter/custom_amount_dialog.h"
#include "minimarket/presentation/screens/counter/units_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types into the field and presses Enter there, as a cashier does.
void typeAndEnter(QDialog& dialog, const char* fieldName, const QString& text) {
    auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(fieldName));
    field->setFocus();
    // Selecting first makes the typed text replace what the field held. An empty text sends no
    // keys, so Enter then submits the field as it was.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

QString refusal(const QDialog& dialog) {
    const auto* label = dialog.findChild<QLabel*>("refusalLabel");
    // Asks whether the label is hidden within the dialog, not whether it is on screen: once an
    // accepted entry has closed the dialog, isVisible() would be false in any case and a leftover
    // refusal would go unnoticed.
    return label->isVisibleTo(&dialog) ? label->text() : QString();
}

TEST(TypedAmountDialogs, FreeAmountTakesPesosAsTheShopWritesThemAndSaysWhyItRefusesTheRest) {
    struct Case {
        const char* typed;
        std::optional<std::int64_t> pesos;
        QString refusal;
    };
    const Case cases[] = {
        {"1.500", 1500, {}},
        {"$1.500", 1500, {}},
        {"20.000", 20000, {}},
        {"1500", 1500, {}},
        {"1.50", std::nullopt, pesosUnreadableText()},
        {"1,500", std::nullopt, pesosUnreadableText()},
        {"mil", std::nullopt, pesosUnreadableText()},
        {"", std::nullopt, pesosUnreadableText()},
        {"0", std::nullopt, notPositiveText()},
        {"-1.500", std::nullopt, notPositiveText()},
        {"1.000.000.000", std::nullopt, pesosLimitText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CustomAmountDialog dialog(nullptr);
        dialog.show();
        typeAndEnter(dialog, "amountField", QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.isVisible(), !c.pesos);
        EXPECT_EQ(refusal(dialog), c.refusal);
        EXPECT_EQ(dialog.answer() ? std::optional(dialog.answer()->amountPesos) : std::nullopt, c.pesos);
    }
}

TEST(TypedAmountDialogs, AnEmptyLabelAndAnUnreadableQuantityAreToldUnderTheField) {
    CustomAmountDialog amount(nullptr);
    amount.show();
    amount.findChild<QLineEdit*>("labelField")->clear();
    // 500 is a readable, positive amount, so the refusal must come from the empty label.
    typeAndEnter(amount, "amountField", "500");
    EXPECT_TRUE(amount.isVisible());
    EXPECT_EQ(refusal(amount), "Escriba una etiqueta.");

    UnitsDialog units("Agua", 2, nullptr);
    units.show();
    for (const auto& [typed, told] : {std::pair{"dos", quantityUnreadableText(ProductType::standard)},
                                      std::pair{"0", notPositiveText()}}) {
        typeAndEnter(units, "unitsField", QString::fromUtf8(typed));
        EXPECT_TRUE(units.isVisible()) << typed;
        EXPECT_EQ(refusal(units), told) << typed;
    }
}

} // namespace
