#pragma once

#include "screens/components/input_dialog.h"

#include <QString>
#include <cstdint>
#include <optional>

class QLineEdit;

struct CustomAmount {
    QString label;
    std::int64_t amountPesos = 0;
};

// Asks for a free-amount line of the cart: a label, pre-filled with "Varios", and an amount in whole
// pesos. It answers the trimmed label with an amount above zero; anything else keeps it open, and an
// amount beyond $999.999.999 says so.
class CustomAmountDialog : public InputDialog {
    Q_OBJECT

public:
    explicit CustomAmountDialog(QWidget* parent);

    std::optional<CustomAmount> answer() const { return _answer; }

protected:
    void tryAccept() override;

private:
    QLineEdit* _labelField;
    QLineEdit* _amountField;
    std::optional<CustomAmount> _answer;
};
