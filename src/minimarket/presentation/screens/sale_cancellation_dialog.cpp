/*
 * Builds a modal question with three ways out and turns the button pressed into either a stored
 * stock mode or a plain rejection. The constructor wires the buttons: the two stock buttons go
 * through _choose, which records the mode and accepts, while the cancel button goes straight to
 * reject and records nothing. Nothing is cancelled here; the dialog only collects the answer.
 */
#include "minimarket/presentation/screens/sale_cancellation_dialog.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SaleCancellationDialog::SaleCancellationDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("saleCancellationDialog"));
    const QString title = QStringLiteral("Anular venta");
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    heading->setTextFormat(Qt::PlainText);
    theme::setTextStyle(heading, theme::TextStyle::title);

    auto* question = new QLabel(QStringLiteral("¿Qué desea hacer con el stock de los productos?"), this);
    question->setObjectName(QStringLiteral("questionLabel"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    theme::setTextStyle(question, theme::TextStyle::bodyMuted);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    theme::setButtonRole(cancelButton, theme::ButtonRole::text);
    // Leaves _answer untouched, as do Escape and closing the window, which QDialog also turns into
    // a rejection.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* keepButton = new QPushButton(QStringLiteral("Mantener descontado"), this);
    keepButton->setObjectName(QStringLiteral("keepStockButton"));
    theme::setButtonRole(keepButton, theme::ButtonRole::tonal);
    connect(keepButton, &QPushButton::clicked, this, [this] { _choose(CancellationStockMode::kept); });

    auto* restoreButton = new QPushButton(QStringLiteral("Restituir stock"), this);
    restoreButton->setObjectName(QStringLiteral("restoreStockButton"));
    theme::setButtonRole(restoreButton, theme::ButtonRole::filled);
    connect(restoreButton, &QPushButton::clicked, this, [this] { _choose(CancellationStockMode::restored); });

    // Enter never picks a stock mode by accident.
    for (QPushButton* button : {cancelButton, keepButton, restoreButton}) {
        // Push buttons inside a QDialog start out auto-default, which lets Enter press one of them
        // while the focus is elsewhere. A button added to this row belongs in this loop too.
        button->setAutoDefault(false);
    }

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancelButton);
    actions->addWidget(keepButton);
    actions->addWidget(restoreButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(question);
    layout->addSpacing(8);
    layout->addLayout(actions);
    setMinimumWidth(360);
}

// The answer is stored before accept(), because accept() emits the dialog's finishing signals and
// a listener may read the answer straight away.
void SaleCancellationDialog::_choose(CancellationStockMode mode) {
    _answer = mode;
    accept();
}
