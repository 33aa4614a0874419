/*
 * Builds a yes-or-no question as a dialog and wraps it in a coroutine that yields a plain bool.
 * The buttons do no more than end the dialog through accept or reject. showDialog then reads the
 * answer after an accept and deletes the dialog, so a caller of confirm has nothing to clean up.
 */
#include "shell/confirmation_dialog.h"

#include "shell/dialogs.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmationDialog::ConfirmationDialog(QWidget* parent, const QString& title, const QString& question,
                                       const QString& confirmLabel, Action action)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmationDialog"));
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    // Without this QLabel guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
    heading->setTextFormat(Qt::PlainText);
    theme::setTextStyle(heading, theme::TextStyle::title);

    auto* text = new QLabel(question, this);
    text->setObjectName(QStringLiteral("questionLabel"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    theme::setTextStyle(text, theme::TextStyle::bodyMuted);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    theme::setButtonRole(cancelButton, theme::ButtonRole::text);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* confirmButton = new QPushButton(confirmLabel, this);
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    theme::setButtonRole(confirmButton, theme::ButtonRole::text);
    if (action == Action::destructive) {
        confirmButton->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; }").arg(theme::colors().error.name()));
    }
    connect(confirmButton, &QPushButton::clicked, this, &QDialog::accept);

    // Enter never confirms by accident.
    cancelButton->setAutoDefault(false);
    // Push buttons inside a QDialog start out auto-default, so both need switching off: one left
    // on could be pressed by Enter while the focus is elsewhere.
    confirmButton->setAutoDefault(false);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancelButton);
    actions->addWidget(confirmButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addLayout(actions);
    setMinimumWidth(360);
    setMaximumWidth(520);
}

// The strings are taken by value so that the coroutine frame holds its own copies while the dialog
// is open.
QCoro::Task<bool> confirm(QWidget* parent, QString title, QString question, QString confirmLabel,
                          ConfirmationDialog::Action action) {
    const std::optional<bool> confirmed =
        co_await showDialog(new ConfirmationDialog(parent, title, question, confirmLabel, action));
    // Empty covers a rejected or closed dialog and one destroyed along with its parent, so false
    // may arrive when the parent no longer exists.
    co_return confirmed.value_or(false);
}
