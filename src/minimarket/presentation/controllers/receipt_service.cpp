/*
 * Turns a sale into lines of text and delivers them as a PDF or as an ESC/POS job. print() loads
 * the stored settings and hands over to printWith(), which lays out the text and then branches: a
 * PDF is written on the spot, while anything else is encoded and goes through _send(), which
 * openDrawer() shares. A destination that is absent or incomplete ends as a PrinterError with
 * cause notSet. Nothing is caught here, so errors reach whoever awaits the task.
 */
#include "minimarket/presentation/controllers/receipt_service.h"

#include "minimarket/infrastructure/printing/escpos_receipt.h"
#include "minimarket/infrastructure/printing/printer_error.h"
#include "minimarket/infrastructure/printing/receipt_pdf.h"
#include "minimarket/infrastructure/printing/receipt_transports.h"
#include "minimarket/infrastructure/sqlite/receipt_settings_rows.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/receipts/receipt_layout.h"

#include <QDir>

namespace {

QString pdfName(const Sale& sale, ReceiptOccasion occasion) {
    if (occasion == ReceiptOccasion::test) {
        return QStringLiteral("comprobante_prueba.pdf");
    }
    return QStringLiteral("venta_%1.pdf").arg(sale.number());
}

} // namespace

ReceiptService::ReceiptService(SqliteMinimarketDatabase& store, std::chrono::milliseconds limit)
    : _store(store)
    , _limit(limit) {}

ReceiptSettings ReceiptService::settings() {
    return readReceiptSettings(_store);
}

void ReceiptService::saveSettings(const ReceiptSettings& settings) {
    writeReceiptSettings(_store, settings);
}

QStringList ReceiptService::lines(const Sale& sale, const ReceiptSettings& settings) {
    return receiptLines(sale, settings.shop, LocalTime().dateTime(sale.occurredAt()), settings.width);
}

// The sale is built in memory and not stored. Its subtotals and cash total come from the domain's
// own functions, so the figures on the sample agree with each other.
Sale ReceiptService::sampleSale() {
    const auto product = [](const char* id, const QString& name, StockUnit unit, std::int64_t quantity,
                            std::int64_t price) {
        // The unit decides the type, and with it how the quantity reads: 750 on a gram line is
        // 0.75 kg, while 2 on a unit line is two pieces.
        const ProductType type = unit == StockUnit::gram ? ProductType::weighed : ProductType::standard;
        return SaleLine::product(ProductSaleLineFields{
            .id = QString::fromLatin1(id),
            .productId = ProductId(QString::fromLatin1(id)),
            .label = name,
            .productCodeSnapshot = std::nullopt,
            .productTypeSnapshot = type,
            .stockUnitSnapshot = unit,
            .quantityNormalized = quantity,
            .unitPricePesos = price,
            .subtotalPesos = calculateLineSubtotalPesos(type, quantity, price),
        });
    };
    std::vector<SaleLine> lines{
        product("1", QStringLiteral("Piña, plátano y ñame"), StockUnit::gram, 750, 5990),
        product("2", QStringLiteral("Pingüinos ¡Oferta! ¿Sin azúcar?"), StockUnit::unit, 2, 1190),
        SaleLine::custom(QStringLiteral("3"), QStringLiteral("ÁÉÍÓÚ áéíóú Üü Ññ $"), 50),
    };
    std::int64_t gross = 0;
    for (const SaleLine& line : lines) {
        gross += line.subtotalPesos();
    }
    const std::int64_t cash = cashRoundedTotal(gross);
    // The rounding delta is the cash total minus the gross, so it is negative when rounding goes
    // down: 6923 rounded to 6920 would give -3. The cash received is the next full thousand
    // strictly above the cash total, through integer division: 6920 gives 7000, and an exact 7000
    // gives 8000, so there is always change to print.
    return Sale(SaleFields{
        .id = SaleId(QStringLiteral("prueba")),
        .occurredAt = Clock().nowUtc(),
        .paymentMethod = PaymentMethod::cash,
        .grossTotalPesos = gross,
        .cashTotalPesos = cash,
        .cashRoundingDeltaPesos = cash - gross,
        .cashReceivedPesos = (cash / 1000 + 1) * 1000,
        .cancelledAt = std::nullopt,
        .cancellationStockMode = std::nullopt,
        .lines = std::move(lines),
        .number = 0,
        .cashSessionId = std::nullopt,
    });
}

QCoro::Task<PrintedReceipt> ReceiptService::print(Sale sale, ReceiptOccasion occasion) {
    co_return co_await printWith(std::move(sale), occasion, settings());
}

// The sale and the settings are taken by value because the coroutine can suspend while sending;
// references to a caller's objects could dangle by the time it resumes.
QCoro::Task<PrintedReceipt> ReceiptService::printWith(Sale sale, ReceiptOccasion occasion,
                                                      ReceiptSettings settings) {
    const QStringList text = lines(sale, settings);
    if (settings.destination == ReceiptDestination::pdf) {
        // Blanks count as no folder. Without this check an empty path would make QDir point at the
        // current directory, and the receipt would land there.
        if (settings.pdfFolder.trimmed().isEmpty()) {
            throw PrinterError(PrinterError::Cause::notSet, "No folder for receipts");
        }
        const QString path = QDir(settings.pdfFolder.trimmed()).filePath(pdfName(sale, occasion));
        writeReceiptPdf(path, text, static_cast<int>(settings.width));
        co_return PrintedReceipt{path};
    }

    // The drawer opens when cash is taken, not when a receipt is printed again.
    const bool kick = settings.drawerKick && occasion == ReceiptOccasion::charge &&
                      sale.paymentMethod() == PaymentMethod::cash && !sale.cancelledAt();
    const QByteArray job =
        escPosReceipt(text, {.codePage = settings.codePage, .cut = settings.cut, .drawerKick = kick});
    // settings is moved from here, so whatever the job needs from it (code page, cut, drawer kick)
    // has to be encoded before this call.
    co_await _send(job, std::move(settings));
    co_return PrintedReceipt{};
}

// Sends the kick alone and does not consult settings.drawerKick, which only governs printing after
// a charge.
QCoro::Task<> ReceiptService::openDrawer(ReceiptSettings settings) {
    co_await _send(escPosDrawerKick(), std::move(settings));
}

QCoro::Task<> ReceiptService::_send(QByteArray job, ReceiptSettings settings) {
    switch (settings.destination) {
    case ReceiptDestination::network: {
        QString host;
        quint16 port = 0;
        // The address is parsed before any connection, so an unreadable one fails at once with
        // notSet instead of using up _limit.
        if (!parsePrinterAddress(settings.networkAddress, host, port, ReceiptSettings::defaultNetworkPort)) {
            throw PrinterError(PrinterError::Cause::notSet, "No readable printer address");
        }
        co_await sendToNetworkPrinter(host, port, job, _limit);
        break;
    }
    case ReceiptDestination::deviceFile:
        if (settings.devicePath.trimmed().isEmpty()) {
            throw PrinterError(PrinterError::Cause::notSet, "No printer device");
        }
        co_await sendToDeviceFile(settings.devicePath.trimmed(), job, _limit);
        break;
    case ReceiptDestination::cupsQueue:
        if (settings.cupsQueue.trimmed().isEmpty()) {
            throw PrinterError(PrinterError::Cause::notSet, "No CUPS queue");
        }
        co_await sendToCupsQueue(settings.cupsQueue.trimmed(), job, _limit);
        break;
    // printWith() deals with pdf before it gets to _send(), so pdf arrives here only from
    // openDrawer(), where there is no printer to carry the kick.
    case ReceiptDestination::none:
    case ReceiptDestination::pdf:
        throw PrinterError(PrinterError::Cause::notSet, "No receipt destination");
    }
}
