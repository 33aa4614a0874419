#pragma once

#include "screens/components/input_dialog.h"

#include <QString>
#include <cstdint>
#include <optional>

class QLineEdit;

// "Abrir caja": asks for the opening float ("Fondo inicial"), proposed as what the last closing left in
// the drawer. It answers a whole amount of zero or more; anything else keeps it open.
class OpenTillDialog : public InputDialog {
    Q_OBJECT

public:
    // The accepting action reads "Abrir caja", or acceptText when the opening comes before something
    // else ("Abrir y cobrar").
    OpenTillDialog(std::int64_t proposedFloatPesos, QWidget* parent,
                   const QString& acceptText = QStringLiteral("Abrir caja"));

    std::optional<std::int64_t> answer() const { return _answer; }

protected:
    void tryAccept() override;

private:
    QLineEdit* _floatField;
    std::optional<std::int64_t> _answer;
};
