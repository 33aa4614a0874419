#pragma once

#include "minimarket/presentation/screens/counter/quantity_dialog.h"

#include <cstdint>
#include <optional>

// Asks how many kilograms of a weighed product go into the cart and answers them as whole grams. A
// comma or a point serves as decimal separator; a weight that is not positive, or that rounds to no
// gram at all (such a line could not be priced), keeps the dialog open. A weight beyond 1 000 kg, or a
// text that reads like a scanned bar code, keeps it open and says why. Given the grams a cart line holds,
// it changes them instead: filled in, with "Guardar" in place of "Agregar".
class KilogramDialog : public QuantityDialog {
    Q_OBJECT

public:
    KilogramDialog(const QString& productName, QWidget* parent,
                   std::optional<std::int64_t> grams = std::nullopt);
};
