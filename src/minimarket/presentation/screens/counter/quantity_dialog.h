#pragma once

#include "minimarket/domain/value_objects.h"
#include "screens/components/input_dialog.h"

#include <cstdint>
#include <optional>

class QLineEdit;

// A dialog with one quantity field in the normalised unit of a sale type: whole units, or kilograms
// answered as whole grams. A quantity that is not positive keeps it open; one beyond the field's limit, or
// a text that reads like a scanned bar code (a scanner fires into whatever has the focus), keeps it open
// and says why.
class QuantityDialog : public InputDialog {
    Q_OBJECT

public:
    std::optional<std::int64_t> answer() const { return _quantity; }

protected:
    struct Texts {
        QString title;
        QString acceptText;
        const char* acceptName;
        QString caption;
        const char* fieldName;
        QString scannedCodeRefusal;
    };

    QuantityDialog(ProductType type, const Texts& texts, QWidget* parent);

    void tryAccept() override;

    QLineEdit* const _field;

private:
    ProductType _type;
    QString _scannedCodeRefusal;
    std::optional<std::int64_t> _quantity;
};
