#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/receipt_settings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <chrono>

class SqliteMinimarketDatabase;

// Why a receipt is printed: right after the charge (the cash drawer opens for cash), again from the
// sale's detail, or as the settings page's sample.
enum class ReceiptOccasion { charge, reprint, test };

struct PrintedReceipt {
    QString pdfPath; // the file written, when the destination is a PDF folder
};

// Prints receipts of stored sales where the shop's settings say, and keeps those settings. Printing only
// reads the sale: whatever fails here (a printer off, a missing device, a full disk) leaves the sale as
// it was stored. Every wait on a printer is limited (3 s to connect, 3 s to write).
class ReceiptService : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultLimit{3000};

    explicit ReceiptService(SqliteMinimarketDatabase& store, std::chrono::milliseconds limit = defaultLimit);

    ReceiptSettings settings();
    // Throws the store's error when the settings cannot be written.
    void saveSettings(const ReceiptSettings& settings);

    // The receipt's text as the settings lay it out.
    static QStringList lines(const Sale& sale, const ReceiptSettings& settings);
    // A sale to print as a sample: every accented letter, ñ, ü, ¿, ¡, a weighed line and change.
    static Sale sampleSale();

    // Prints with the stored settings; fails with PrinterError (or the store's error reading them).
    QCoro::Task<PrintedReceipt> print(Sale sale, ReceiptOccasion occasion);
    // Prints with the settings given, such as those of a settings page not yet saved.
    QCoro::Task<PrintedReceipt> printWith(Sale sale, ReceiptOccasion occasion, ReceiptSettings settings);

    // Opens the cash drawer wired to the thermal printer, without printing. Fails with PrinterError.
    QCoro::Task<> openDrawer(ReceiptSettings settings);

private:
    QCoro::Task<> _send(QByteArray job, ReceiptSettings settings);

    SqliteMinimarketDatabase& _store;
    std::chrono::milliseconds _limit;
};
