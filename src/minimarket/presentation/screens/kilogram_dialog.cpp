/*
 * Turns typed kilograms into whole grams: tryAccept screens the text in turn for a scanned code,
 * an excessive weight and a missing or non-positive value, and stores and accepts only what passes
 * all three.
 */
#include "minimarket/presentation/screens/kilogram_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

KilogramDialog::KilogramDialog(const QString& productName, QWidget* parent)
    : InputDialog(QStringLiteral("Cantidad kg: ") + productName, QStringLiteral("Agregar"), "addButton",
                  parent) {
    setObjectName(QStringLiteral("kilogramDialog"));
    _kilogramsField = addField(QStringLiteral("Kg"), "kilogramsField");
    _kilogramsField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setInitialField(_kilogramsField);
}

void KilogramDialog::tryAccept() {
    const QString text = _kilogramsField->text();
    // A scanner fires into whatever has the focus: the next product's code must not become a weight.
    if (looksLikeScannedCode(text)) {
        refuse(_kilogramsField, QStringLiteral("Eso parece un código de barras. Ingrese el peso en kg."));
        return;
    }
    const TypedNumber grams = readTypedQuantity(text, ProductType::weighed);
    // Tested before the value, so that an excessive weight gets its own sentence and not the
    // silent return below.
    if (grams.beyondLimit) {
        refuse(_kilogramsField, quantityLimitText(ProductType::weighed));
        return;
    }
    if (!grams.value || *grams.value <= 0) {
        return;
    }
    // Whole grams: "0,25" typed as kilograms is kept as 250.
    _grams = grams.value;
    accept();
}
