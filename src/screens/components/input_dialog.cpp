/*
 * Lays out a small form dialog as a column of fields, a hidden error label under them and two
 * buttons. The accepting button clears the last error and calls the subclass's tryAccept(), which
 * either closes the dialog or calls refuse() to show a reason and send the focus back to a field.
 * Cancelling goes straight to reject() with no check.
 */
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
    _fields = new QVBoxLayout();
    _fields->setSpacing(4);
    _refusal = new QLabel(this);
    _refusal->setObjectName(QStringLiteral("refusalLabel"));
    _refusal->setTextFormat(Qt::PlainText);
    _refusal->setWordWrap(true);
    theme::setTextStyle(_refusal, theme::TextStyle::error);
    _refusal->hide();
    frame.body()->setSpacing(16);
    frame.body()->addLayout(_fields);
    frame.body()->addWidget(_refusal);

    connect(frame.addAction(QStringLiteral("Cancelar"), "cancelButton"), &QPushButton::clicked, this,
            &QDialog::reject);
    // The default button: Enter in any field presses it.
    QPushButton* acceptButton = frame.addAction(acceptText, acceptName);
    acceptButton->setDefault(true);
    connect(acceptButton, &QPushButton::clicked, this, [this] {
        _refusal->hide();
        tryAccept();
    });
    setMinimumWidth(340);
    setMaximumWidth(520);
}

QLineEdit* InputDialog::addField(const QString& caption, const char* objectName) {
    // The gap goes between fields, not above the first: the layout is still empty then, and
    // afterwards holds a label and an edit per field.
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

void InputDialog::refuse(QLineEdit* field, const QString& message) {
    _refusal->setText(message);
    _refusal->show();
    field->setFocus();
    field->selectAll();
}

void InputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at every show, so a dialog opened again starts in the same field; with no initial field
    // set, the focus stays where Qt put it.
    if (_initialField != nullptr) {
        _initialField->setFocus();
    }
}
