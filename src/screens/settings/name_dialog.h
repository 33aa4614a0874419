#pragma once

#include "screens/components/input_dialog.h"

#include <QString>
#include <optional>

class QLineEdit;

// Asks for a name in one field captioned "Nombre", with "Cancelar" and "Guardar".
class NameDialog : public InputDialog {
    Q_OBJECT

public:
    enum class Answer {
        // The name without the white space at its ends; a name of nothing but spaces keeps the dialog open.
        trimmed,
        // The text exactly as typed, whatever it is.
        asTyped,
    };

    NameDialog(const QString& title, const QString& name, Answer answer, QWidget* parent);

    std::optional<QString> answer() const { return _answer; }

protected:
    void tryAccept() override;

private:
    QLineEdit* _nameField;
    Answer _answerKind;
    std::optional<QString> _answer;
};
