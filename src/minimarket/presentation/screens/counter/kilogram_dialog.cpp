/*
 * Sets up the quantity dialog for kilograms; whether grams are given decides between the wording
 * for adding a line and for changing one.
 */
#include "minimarket/presentation/screens/counter/kilogram_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

KilogramDialog::KilogramDialog(const QString& productName, QWidget* parent, std::optional<std::int64_t> grams)
    : QuantityDialog(
          ProductType::weighed,
          {
              .title = QStringLiteral("Cantidad kg: ") + productName,
              .acceptText = grams ? QStringLiteral("Guardar") : QStringLiteral("Agregar"),
              .acceptName = grams ? "saveButton" : "addButton",
              .caption = QStringLiteral("Kg"),
              .fieldName = "kilogramsField",
              .scannedCodeRefusal = QStringLiteral("Eso parece un código de barras. Ingrese el peso en kg."),
          },
          parent) {
    setObjectName(QStringLiteral("kilogramDialog"));
    // Tests for presence, not for a value above 0. The grams are shown as typed text, selected so
    // that a new weight replaces them.
    if (grams) {
        _field->setText(typedQuantityText(*grams, ProductType::weighed));
        _field->selectAll();
    }
}
