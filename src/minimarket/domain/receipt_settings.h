#pragma once

#include <QString>

// What the receipt says of the shop. Empty parts are left out of it.
struct ReceiptShop {
    QString name;
    QString rut;
    QString address;
    QString phone;
    QString footer;

    bool operator==(const ReceiptShop&) const = default;
};

// The paper's width in characters: 58 mm rolls print 32, 80 mm rolls 48.
enum class ReceiptWidth { columns32 = 32, columns48 = 48 };

// Where receipts go.
enum class ReceiptDestination {
    none,       // nothing is printed
    deviceFile, // an ESC/POS printer at a device file (/dev/usb/lp0, a serial port)
    network,    // an ESC/POS printer at host:port
    cupsQueue,  // a CUPS queue that takes the ESC/POS bytes raw
    pdf,        // a PDF file in a folder
};

// How the shop's receipts are made and where they go, as the owner set them.
struct ReceiptSettings {
    static constexpr int defaultCodePage = 19; // CP858 on Epson-compatible printers
    static constexpr int defaultNetworkPort = 9100;

    ReceiptShop shop;
    ReceiptWidth width = ReceiptWidth::columns32;
    ReceiptDestination destination = ReceiptDestination::none;
    QString devicePath = QStringLiteral("/dev/usb/lp0");
    QString networkAddress; // host, or host:port
    QString cupsQueue;
    QString pdfFolder;
    int codePage = defaultCodePage; // the n of ESC t n that selects CP858 on the printer
    bool cut = true;
    bool drawerKick = true; // for cash sales
    bool printOnCharge = false;

    bool operator==(const ReceiptSettings&) const = default;
};
