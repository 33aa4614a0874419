#pragma once

#include "minimarket/domain/scale_label.h"
#include "shell/screen.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// The layout of the labels that the shop's scale prints: the prefixes, the digits of the product and of
// the value, and whether the value is a weight or a price. An example label is read live with what the
// fields hold; "Guardar" keeps the layout for the counter.
class ScaleLabelsPage : public Screen {
    Q_OBJECT

public:
    explicit ScaleLabelsPage(Shell shell, QWidget* parent = nullptr);

private:
    // The layout the fields describe; nothing when they describe none.
    std::optional<ScaleLabelLayout> _typedLayout() const;
    void _showExample();
    void _save();

    QLineEdit* _prefixesField;
    QLineEdit* _itemDigitsField;
    QLineEdit* _valueDigitsField;
    QComboBox* _kindBox;
    QLineEdit* _exampleField;
    QLabel* _exampleLabel;
};
