#pragma once

#include "minimarket/presentation/screens/counter/quantity_dialog.h"

#include <cstdint>

// Asks how many units of a product sold by the unit a cart line holds, filled in with what it holds.
class UnitsDialog : public QuantityDialog {
    Q_OBJECT

public:
    UnitsDialog(const QString& productName, std::int64_t units, QWidget* parent);
};
