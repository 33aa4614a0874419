#pragma once

#include "minimarket/domain/receipt_settings.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Impresora y comprobante": what the receipt says of the shop (RUT, address, phone, footer), the paper,
// where receipts go (a USB or serial device, a network printer, a CUPS queue, a PDF folder), the code
// page, the cut, the drawer and "Imprimir al cobrar". "Imprimir prueba" prints a sample with what the
// fields hold, saved or not.
class ReceiptSettingsPage : public Screen {
    Q_OBJECT

public:
    explicit ReceiptSettingsPage(Shell shell, QWidget* parent = nullptr);

private:
    // The settings the fields describe; none, after a notice of why, when they describe none.
    std::optional<ReceiptSettings> _typedSettings();
    void _showDestinationFields();
    void _save();
    void _printTest();

    ReceiptSettings _stored;
    QLineEdit* _rutField;
    QLineEdit* _addressField;
    QLineEdit* _phoneField;
    QLineEdit* _footerField;
    QComboBox* _paperBox;
    QComboBox* _destinationBox;
    QLineEdit* _devicePathField;
    QLineEdit* _networkAddressField;
    QLineEdit* _cupsQueueField;
    QLineEdit* _pdfFolderField;
    QLineEdit* _codePageField;
    QCheckBox* _cutCheck;
    QCheckBox* _drawerCheck;
    QCheckBox* _printOnChargeCheck;
};
