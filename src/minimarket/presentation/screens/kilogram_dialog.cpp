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
    const std::optional<std::int64_t> grams = parseKilogramsAsGrams(_kilogramsField->text());
    if (!grams || *grams <= 0) {
        return;
    }
    _grams = grams;
    accept();
}
