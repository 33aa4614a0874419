#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// What the person asked for: a signed change of stock in the product's normalised unit (units, or grams
// for a product sold by weight), never 0.
struct StockAdjustment {
    std::int64_t delta = 0;
    QString note; // as typed, possibly empty
    StockMovementReason reason = StockMovementReason::replenishment;
};

// Asks for a change of one product's stock, the reason and an optional note. "Guardar" says under the
// field why a change that is no number of the product's kind, or is 0, cannot be saved; a readable one
// is handed to whoever stores it through `submitted`, and the dialog stays open until it is told the
// outcome: closed with the adjustment as its answer, or kept with the reason of a refusal under the field
// and what was typed still there.
class StockAdjustmentDialog : public QDialog {
    Q_OBJECT

public:
    explicit StockAdjustmentDialog(const Product& product, QWidget* parent);

    std::optional<StockAdjustment> answer() const { return _answer; }

    // The adjustment submitted last was stored.
    void acceptStored(const StockAdjustment& adjustment);
    // The adjustment submitted last was refused, for this reason.
    void refuse(const QString& reason);

signals:
    void submitted(const StockAdjustment& adjustment);

private:
    void _save();

    ProductType _productType;
    QLineEdit* _changeField;
    QLabel* _refusalLabel;
    QComboBox* _reasonChoice;
    QLineEdit* _noteField;
    std::optional<StockAdjustment> _answer;
};
