#pragma once

#include "minimarket/application/use_cases/record_cash_movement.h"
#include "screens/components/input_dialog.h"

#include <optional>

class QLineEdit;

// "Ingreso" or "Retiro": an amount above zero and a reason that is not blank; anything else keeps it open
// and says what is missing.
class CashMovementDialog : public InputDialog {
    Q_OBJECT

public:
    CashMovementDialog(CashMovementKind kind, QWidget* parent);

    std::optional<CashMovementInput> answer() const { return _answer; }

protected:
    void tryAccept() override;

private:
    CashMovementKind _kind;
    QLineEdit* _amountField;
    QLineEdit* _reasonField;
    std::optional<CashMovementInput> _answer;
};
