#pragma once

#include "screens/components/input_dialog.h"

#include <cstdint>
#include <optional>

class QLineEdit;

// Asks how many kilograms of a weighed product go into the cart and answers them as whole grams. A
// comma or a point serves as decimal separator; a weight that is not positive, or that rounds to no
// gram at all (such a line could not be priced), keeps the dialog open. A weight beyond 1 000 kg, or a
// text that reads like a scanned bar code, keeps it open and says why.
class KilogramDialog : public InputDialog {
    Q_OBJECT

public:
    KilogramDialog(const QString& productName, QWidget* parent);

    std::optional<std::int64_t> answer() const { return _grams; }

protected:
    void tryAccept() override;

private:
    QLineEdit* _kilogramsField;
    std::optional<std::int64_t> _grams;
};
