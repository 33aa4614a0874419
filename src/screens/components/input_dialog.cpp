#include "screens/components/input_dialog.h"

#include "screens/components/dialog_frame.h"
#include "shell/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InputDialog::InputDialog(const QString& title, const QString& acceptText, const char* acceptName,
                         QWidget* parent)
    : QDialog(parent) {
    DialogFrame frame(this, title);
    _fields = frame.body();
    _fields->setSpacing(4);
    connect(frame.addAction(QStringLiteral("Cancelar"), "cancelButton"), &QPushButton::clicked, this,
            &QDialog::reject);
    // The default button: Enter in any field presses it.
    QPushButton* acceptButton = frame.addAction(acceptText, acceptName);
    acceptButton->setDefault(true);
    connect(acceptButton, &QPushButton::clicked, this, [this] { tryAccept(); });
    setMinimumWidth(340);
    setMaximumWidth(520);
}

QLineEdit* InputDialog::addField(const QString& caption, const char* objectName) {
    if (_fields->count() > 0) {
        _fields->addSpacing(12);
    }
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Label"));
    theme::setTextStyle(label, theme::TextStyle::caption);
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(objectName));
    label->setBuddy(field);
    _fields->addWidget(label);
    _fields->addWidget(field);
    return field;
}

void InputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (_initialField != nullptr) {
        _initialField->setFocus();
    }
}
