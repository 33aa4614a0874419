/*
 * Asks for the amount and reason of one cash movement, with the kind fixed by the caller at
 * construction. Each try to accept checks the amount first and then the reason, stops at the first
 * refusal, and fills _answer only when both pass.
 */
#include "minimarket/presentation/screens/till/cash_movement_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

CashMovementDialog::CashMovementDialog(CashMovementKind kind, QWidget* parent)
    : InputDialog(kind == CashMovementKind::cashIn ? QStringLiteral("Ingreso") : QStringLiteral("Retiro"),
                  QStringLiteral("Guardar"), "saveMovementButton", parent)
    , _kind(kind) {
    setObjectName(QStringLiteral("cashMovementDialog"));
    _amountField = addField(QStringLiteral("Monto"), "movementAmountField");
    _amountField->setInputMethodHints(Qt::ImhDigitsOnly);
    _reasonField = addField(QStringLiteral("Motivo"), "movementReasonField");
    setInitialField(_amountField);
}

void CashMovementDialog::tryAccept() {
    const TypedNumber amount = readTypedPesos(_amountField->text());
    // The limit is tested first so that a too large amount gets its own message. Below, 0 is
    // refused and 1 passes.
    if (amount.beyondLimit) {
        refuse(_amountField, pesosLimitText());
        return;
    }
    if (!amount.value || *amount.value <= 0) {
        refuse(_amountField, QStringLiteral("Escribe un monto mayor que cero."));
        return;
    }
    const QString reason = _reasonField->text().trimmed();
    if (reason.isEmpty()) {
        refuse(_reasonField, QStringLiteral("Escribe el motivo."));
        return;
    }
    _answer = CashMovementInput{.kind = _kind, .amountPesos = *amount.value, .reason = reason};
    accept();
}
