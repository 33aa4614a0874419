#pragma once

#include "screens/components/input_dialog.h"

#include <cstdint>
#include <optional>

class QLineEdit;

// Asks how many units of a product sold by the unit a cart line holds. A whole number above 0 closes it;
// one beyond the field's limit, or a text that reads like a scanned bar code, keeps it open and says why.
class UnitsDialog : public InputDialog {
    Q_OBJECT

public:
    UnitsDialog(const QString& productName, std::int64_t units, QWidget* parent);

    std::optional<std::int64_t> answer() const { return _units; }

protected:
    void tryAccept() override;

private:
    QLineEdit* _unitsField;
    std::optional<std::int64_t> _units;
};
