/*
 * Builds a one-field dialog prefilled with the current units and checks the text when the user
 * accepts. The answer is stored just before accept(), after every check has passed, so it stays
 * empty for a dialog that was cancelled.
 */
#include "minimarket/presentation/screens/units_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

UnitsDialog::UnitsDialog(const QString& productName, std::int64_t units, QWidget* parent)
    : InputDialog(QStringLiteral("Cantidad: ") + productName, QStringLiteral("Guardar"), "saveButton",
                  parent) {
    setObjectName(QStringLiteral("unitsDialog"));
    _unitsField = addField(QStringLiteral("Unidades"), "unitsField");
    // The hint guides on-screen keyboards but filters nothing, so tryAccept still has to check the
    // text.
    _unitsField->setInputMethodHints(Qt::ImhDigitsOnly);
    _unitsField->setText(QString::number(units));
    // With the old quantity selected, the first digit typed replaces it.
    _unitsField->selectAll();
    setInitialField(_unitsField);
}

void UnitsDialog::tryAccept() {
    const QString text = _unitsField->text();
    // A scanner fires into whatever has the focus: the next product's code must not become a quantity.
    if (looksLikeScannedCode(text)) {
        refuse(_unitsField, QStringLiteral("Eso parece un código de barras. Ingrese la cantidad."));
        return;
    }
    const TypedNumber units = readTypedQuantity(text, ProductType::standard);
    if (units.beyondLimit) {
        refuse(_unitsField, quantityLimitText(ProductType::standard));
        return;
    }
    if (!units.value || *units.value <= 0) {
        return;
    }
    _units = units.value;
    accept();
}
