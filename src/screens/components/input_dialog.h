#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;

// The frame of the small input dialogs: a title, captioned fields one under the other, and the actions
// "Cancelar" and an accepting one ("Agregar", "Guardar"). The accepting action (or Enter in a field) asks
// the subclass to check what was typed; input that does not validate keeps the dialog open with the
// subclass's reason under the fields.
class InputDialog : public QDialog {
    Q_OBJECT

protected:
    // The accepting button shows `acceptText` and is named `acceptName`.
    InputDialog(const QString& title, const QString& acceptText, const char* acceptName, QWidget* parent);

    // A field under the previous ones, with its caption above it.
    QLineEdit* addField(const QString& caption, const char* objectName);
    // The field that has the focus when the dialog opens.
    void setInitialField(QLineEdit* field) { _initialField = field; }

    // Closes the dialog with accept() when the input is valid; otherwise leaves it open.
    virtual void tryAccept() = 0;
    // Says under the fields why the input was refused, until the next try, and selects what was typed
    // in the field, so that typing again replaces it.
    void refuse(QLineEdit* field, const QString& message);

    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* _fields;
    QLabel* _refusal;
    QLineEdit* _initialField = nullptr;
};
