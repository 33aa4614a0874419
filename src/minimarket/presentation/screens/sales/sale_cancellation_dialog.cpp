/*
 * Puts one question with three buttons and keeps the reply for whoever opened the dialog. Both
 * stock buttons go through _choose, which stores a mode and accepts; the cancel button rejects
 * without touching the stored value. The answer is therefore empty unless a stock button was
 * pressed.
 */
#include "minimarket/presentation/screens/sales/sale_cancellation_dialog.h"

#include "screens/components/dialog_frame.h"
#include "shell/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SaleCancellationDialog::SaleCancellationDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("saleCancellationDialog"));
    DialogFrame frame(this, QStringLiteral("Anular venta"));

    auto* question = new QLabel(QStringLiteral("¿Qué desea hacer con el stock de los productos?"), this);
    question->setObjectName(QStringLiteral("questionLabel"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    theme::setTextStyle(question, theme::TextStyle::bodyMuted);
    frame.body()->addWidget(question);
    frame.body()->addSpacing(8);

    // None of them is the default: Enter never picks a stock mode by accident.
    connect(frame.addAction(QStringLiteral("Cancelar"), "cancelButton"), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(
        frame.addAction(QStringLiteral("Mantener descontado"), "keepStockButton", theme::ButtonRole::tonal),
        &QPushButton::clicked, this, [this] { _choose(CancellationStockMode::kept); });
    connect(
        frame.addAction(QStringLiteral("Restituir stock"), "restoreStockButton", theme::ButtonRole::filled),
        &QPushButton::clicked, this, [this] { _choose(CancellationStockMode::restored); });
    setMinimumWidth(360);
}

// The mode is stored before accept(), because accept() hides the dialog and emits its signals: a
// slot connected to them can already read answer().
void SaleCancellationDialog::_choose(CancellationStockMode mode) {
    _answer = mode;
    accept();
}
