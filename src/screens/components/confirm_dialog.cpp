/*
 * Fills a DialogFrame with a question and two buttons tied to reject and accept. Since answer() is
 * a constant true, it means a confirmation only once the dialog has been accepted; the dialog's
 * result tells the two endings apart.
 */
#include "screens/components/confirm_dialog.h"

#include "screens/components/dialog_frame.h"
#include "shell/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, Kind kind,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    DialogFrame frame(this, title);

    auto* question = new QLabel(text, this);
    question->setObjectName(QStringLiteral("dialogTextLabel"));
    // Plain text shows characters such as "<" in the caller's text literally instead of reading
    // them as markup.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    theme::setTextStyle(question, theme::TextStyle::body);
    frame.body()->addWidget(question);
    frame.body()->addSpacing(8);

    connect(frame.addAction(QStringLiteral("Cancelar"), "cancelButton"), &QPushButton::clicked, this,
            &QDialog::reject);
    // Added second, so it stands to the right of "Cancelar". Neither button is made the default,
    // so Enter alone does not confirm from elsewhere in the dialog.
    QPushButton* confirmButton = frame.addAction(confirmText, "confirmButton", theme::ButtonRole::filled);
    if (kind == Kind::destructive) {
        const theme::ColorScheme& colors = theme::colors();
        confirmButton->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; }"
                           " QPushButton:hover { background: %3; }")
                .arg(colors.error.name(), colors.onError.name(), colors.error.darker(110).name()));
    }
    connect(confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(360);
    setMaximumWidth(560);
}
