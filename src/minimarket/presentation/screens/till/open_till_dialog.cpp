/*
 * Asks for the float a session starts with, filled in beforehand with the proposed amount.
 * Accepting reads the text again and either refuses it with a message or stores it as the answer.
 */
#include "minimarket/presentation/screens/till/open_till_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

OpenTillDialog::OpenTillDialog(std::int64_t proposedFloatPesos, QWidget* parent, const QString& acceptText)
    : InputDialog(QStringLiteral("Abrir caja"), acceptText, "confirmOpenTillButton", parent) {
    setObjectName(QStringLiteral("openTillDialog"));
    _floatField = addField(QStringLiteral("Fondo inicial"), "openingFloatField");
    _floatField->setInputMethodHints(Qt::ImhDigitsOnly);
    _floatField->setText(QString::number(proposedFloatPesos));
    setInitialField(_floatField);
}

void OpenTillDialog::tryAccept() {
    const TypedNumber amount = readTypedPesos(_floatField->text());
    if (amount.beyondLimit) {
        refuse(_floatField, pesosLimitText());
        return;
    }
    // Zero is accepted here, unlike in a cash movement: a till may open empty.
    if (!amount.value || *amount.value < 0) {
        refuse(_floatField, QStringLiteral("Escribe el fondo inicial en pesos."));
        return;
    }
    _answer = *amount.value;
    accept();
}
