/*
 * Turns the text of one field into a quantity when the user accepts. The checks run in order
 * (scanned code, unreadable or too large, not positive) and the first to fail refuses and returns,
 * so _quantity is set only right before accept() and stays empty after a refusal.
 */
#include "minimarket/presentation/screens/counter/quantity_dialog.h"

#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QLineEdit>

QuantityDialog::QuantityDialog(ProductType type, const Texts& texts, QWidget* parent)
    : InputDialog(texts.title, texts.acceptText, texts.acceptName, parent)
    , _field(addField(texts.caption, texts.fieldName))
    , _type(type)
    , _scannedCodeRefusal(texts.scannedCodeRefusal) {
    _field->setInputMethodHints(type == ProductType::weighed ? Qt::ImhFormattedNumbersOnly
                                                             : Qt::ImhDigitsOnly);
    setInitialField(_field);
}

void QuantityDialog::tryAccept() {
    const QString text = _field->text();
    // The next product's code must not become a quantity.
    if (looksLikeScannedCode(text)) {
        refuse(_field, _scannedCodeRefusal);
        return;
    }
    const TypedNumber quantity = readTypedQuantity(text, _type);
    if (!quantity.value) {
        refuse(_field, quantity.beyondLimit ? quantityLimitText(_type) : quantityUnreadableText(_type));
        return;
    }
    // A 0 that was read has a value and passes the check above, so it is refused here.
    if (*quantity.value <= 0) {
        refuse(_field, notPositiveText());
        return;
    }
    _quantity = quantity.value;
    accept();
}
