/*
 * Takes one name from the user; answer() stays empty until tryAccept has stored a value, which it
 * does just before closing the dialog.
 */
#include "screens/settings/name_dialog.h"

#include <QLineEdit>

NameDialog::NameDialog(const QString& title, const QString& name, Answer answer, QWidget* parent)
    : InputDialog(title, QStringLiteral("Guardar"), "saveButton", parent)
    , _answerKind(answer) {
    setObjectName(QStringLiteral("nameDialog"));
    _nameField = addField(QStringLiteral("Nombre"), "nameField");
    _nameField->setText(name);
    setInitialField(_nameField);
}

void NameDialog::tryAccept() {
    if (_answerKind == Answer::asTyped) {
        _answer = _nameField->text();
    } else {
        const QString name = _nameField->text().trimmed();
        // Leaving before accept() keeps the dialog open and _answer unset.
        if (name.isEmpty()) {
            return;
        }
        _answer = name;
    }
    accept();
}
