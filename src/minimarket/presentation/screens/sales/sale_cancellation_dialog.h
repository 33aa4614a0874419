#pragma once

#include "minimarket/domain/value_objects.h"

#include <QDialog>
#include <optional>

// Asks what to do with the stock of a sale being cancelled: keep it as the sale left it ("Mantener
// descontado") or give it back ("Restituir stock"). "Cancelar", or closing the dialog, answers nothing.
class SaleCancellationDialog : public QDialog {
    Q_OBJECT

public:
    explicit SaleCancellationDialog(QWidget* parent);

    std::optional<CancellationStockMode> answer() const { return _answer; }

private:
    void _choose(CancellationStockMode mode);

    std::optional<CancellationStockMode> _answer;
};
