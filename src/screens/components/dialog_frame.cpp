#include "screens/components/dialog_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DialogFrame::DialogFrame(QDialog* dialog, const QString& title)
    : _dialog(dialog) {
    dialog->setWindowTitle(title);

    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    theme::setTextStyle(heading, theme::TextStyle::title);

    _body = new QVBoxLayout();
    _body->setContentsMargins(0, 0, 0, 0);
    _actions = new QHBoxLayout();
    _actions->setSpacing(8);
    _actions->addStretch(1);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addLayout(_body, 1);
    layout->addLayout(_actions);
}

QPushButton* DialogFrame::addAction(const QString& text, const char* objectName, theme::ButtonRole role) {
    auto* button = new QPushButton(text, _dialog);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    theme::setButtonRole(button, role);
    _actions->addWidget(button);
    return button;
}
