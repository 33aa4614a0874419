/*
 * Adds a label and an amount to the shared input dialog and checks them on acceptance, label
 * first; the first one that fails is refused at its own field and leaves the answer empty.
 */
#include "minimarket/presentation/screens/counter/custom_amount_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

CustomAmountDialog::CustomAmountDialog(QWidget* parent)
    : InputDialog(QStringLiteral("Agregar monto"), QStringLiteral("Agregar"), "addButton", parent) {
    setObjectName(QStringLiteral("customAmountDialog"));
    _labelField = addField(QStringLiteral("Etiqueta"), "labelField");
    // With the label filled in and the focus on the amount, typing a number is enough.
    _labelField->setText(QStringLiteral("Varios"));
    _amountField = addField(QStringLiteral("Monto"), "amountField");
    _amountField->setInputMethodHints(Qt::ImhDigitsOnly);
    setInitialField(_amountField);
}

void CustomAmountDialog::tryAccept() {
    const QString label = _labelField->text().trimmed();
    const TypedNumber amount = readTypedPesos(_amountField->text());
    if (label.isEmpty()) {
        refuse(_labelField, QStringLiteral("Escriba una etiqueta."));
        return;
    }
    // No value means either unreadable or too large; beyondLimit tells which sentence applies.
    if (!amount.value) {
        refuse(_amountField, amount.beyondLimit ? pesosLimitText() : pesosUnreadableText());
        return;
    }
    if (*amount.value <= 0) {
        refuse(_amountField, notPositiveText());
        return;
    }
    _answer = CustomAmount{label, *amount.value};
    accept();
}
