/*
 * Asks for a label and a whole amount; tryAccept closes the dialog only once both hold, and leaves
 * _answer untouched until then.
 */
#include "minimarket/presentation/screens/custom_amount_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

CustomAmountDialog::CustomAmountDialog(QWidget* parent)
    : InputDialog(QStringLiteral("Agregar monto"), QStringLiteral("Agregar"), "addButton", parent) {
    setObjectName(QStringLiteral("customAmountDialog"));
    _labelField = addField(QStringLiteral("Etiqueta"), "labelField");
    _labelField->setText(QStringLiteral("Varios"));
    _amountField = addField(QStringLiteral("Monto"), "amountField");
    // Only a hint to on-screen keyboards: other text can still be typed, so tryAccept parses and
    // checks it.
    _amountField->setInputMethodHints(Qt::ImhDigitsOnly);
    setInitialField(_amountField);
}

void CustomAmountDialog::tryAccept() {
    const QString label = _labelField->text().trimmed();
    const std::optional<std::int64_t> amount = parseWholeNumber(_amountField->text());
    // A label of nothing but spaces is empty after trimming and keeps the dialog open.
    if (label.isEmpty() || !amount || *amount <= 0) {
        return;
    }
    _answer = CustomAmount{label, *amount};
    accept();
}
