/*
 * Sets up the quantity dialog for whole units, with its Spanish texts and object names, and fills
 * the field with the current count.
 */
#include "minimarket/presentation/screens/counter/units_dialog.h"

#include <QLineEdit>

UnitsDialog::UnitsDialog(const QString& productName, std::int64_t units, QWidget* parent)
    : QuantityDialog(
          ProductType::standard,
          {
              .title = QStringLiteral("Cantidad: ") + productName,
              .acceptText = QStringLiteral("Guardar"),
              .acceptName = "saveButton",
              .caption = QStringLiteral("Unidades"),
              .fieldName = "unitsField",
              .scannedCodeRefusal = QStringLiteral("Eso parece un código de barras. Ingrese la cantidad."),
          },
          parent) {
    setObjectName(QStringLiteral("unitsDialog"));
    _field->setText(QString::number(units));
    // Selected, so that typing a new count replaces the old one instead of adding digits to it.
    _field->selectAll();
}
