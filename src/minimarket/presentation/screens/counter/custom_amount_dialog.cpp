#include "minimarket/presentation/screens/counter/custom_amount_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

CustomAmountDialog::CustomAmountDialog(QWidget* parent)
    : InputDialog(QStringLiteral("Agregar monto"), QStringLiteral("Agregar"), "addButton", parent) {
    setObjectName(QStringLiteral("customAmountDialog"));
    _labelField = addField(QStringLiteral("Etiqueta"), "labelField");
    _labelField->setText(QStringLiteral("Varios"));
    _amountField = addField(QStringLiteral("Monto"), "amountField");
    _amountField->setInputMethodHints(Qt::ImhDigitsOnly);
    setInitialField(_amountField);
}

void CustomAmountDialog::tryAccept() {
    const QString label = _labelField->text().trimmed();
    const TypedNumber amount = readTypedPesos(_amountField->text());
    if (amount.beyondLimit) {
        refuse(_amountField, pesosLimitText());
        return;
    }
    if (label.isEmpty() || !amount.value || *amount.value <= 0) {
        return;
    }
    _answer = CustomAmount{label, *amount.value};
    accept();
}
