#include "screens/components/confirm_dialog.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, Kind kind,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    theme::setTextStyle(heading, theme::TextStyle::title);

    auto* question = new QLabel(text, this);
    question->setObjectName(QStringLiteral("dialogTextLabel"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    theme::setTextStyle(question, theme::TextStyle::body);

    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    theme::setButtonRole(cancelButton, theme::ButtonRole::text);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* confirmButton = new QPushButton(confirmText, this);
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    if (kind == Kind::destructive) {
        const theme::ColorScheme& colors = theme::colors();
        confirmButton->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px;"
                           " min-height: 40px; padding: 0 24px; }"
                           " QPushButton:hover { background: %3; }")
                .arg(colors.error.name(), colors.onError.name(), colors.error.darker(110).name()));
    } else {
        theme::setButtonRole(confirmButton, theme::ButtonRole::filled);
    }
    connect(confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    // Enter never confirms by accident.
    cancelButton->setAutoDefault(false);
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
    layout->addWidget(question);
    layout->addSpacing(8);
    layout->addLayout(actions);
    setMinimumWidth(360);
    setMaximumWidth(560);
}
