#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;

// What the person asked for: a signed change of stock in the product's normalised unit (units, or grams
// for a product sold by weight), never 0.
struct StockAdjustment {
    std::int64_t delta = 0;
    QString note; // as typed, possibly empty
    StockMovementReason reason = StockMovementReason::replenishment;
};

// Asks for a change of one product's stock, the reason and an optional note. "Guardar" does nothing
// until the change reads as a number of the product's kind that is not 0.
class StockAdjustmentDialog : public QDialog {
    Q_OBJECT

public:
    explicit StockAdjustmentDialog(const Product& product, QWidget* parent);

    std::optional<StockAdjustment> answer() const { return _answer; }

private:
    void _save();

    ProductType _productType;
    QLineEdit* _changeField;
    QComboBox* _reasonChoice;
    QLineEdit* _noteField;
    std::optional<StockAdjustment> _answer;
};
