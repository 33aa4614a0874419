#include "minimarket/presentation/screens/receipts/receipt_printing.h"

#include "minimarket/presentation/formatters/failure_sentence.h"
#include "shell/notices.h"
#include "shell/run_detached.h"

#include <QCoro/QCoroTimer>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {

void startPrinting(ReceiptService& receipts, Notices& notices, Sale sale, ReceiptOccasion occasion,
                   std::optional<ReceiptSettings> settings);

// With the settings given, or else those stored.
QCoro::Task<> printAndTell(QPointer<ReceiptService> receipts, QPointer<Notices> notices, Sale sale,
                           ReceiptOccasion occasion, std::optional<ReceiptSettings> settings) {
    // The next turn of the event loop: whoever asked (the counter closing after a sale) finishes first,
    // even where the destination is a PDF, written in place.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    std::exception_ptr failure;
    PrintedReceipt printed;
    if (!receipts) {
        co_return;
    }
    try {
        if (settings) {
            printed = co_await receipts->printWith(sale, occasion, *settings);
        } else {
            printed = co_await receipts->print(sale, occasion);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!notices || !receipts) {
        co_return;
    }
    if (failure) {
        // A retry is a reprint: the drawer opened, or not, with the first attempt's bytes.
        const ReceiptOccasion again =
            occasion == ReceiptOccasion::charge ? ReceiptOccasion::reprint : occasion;
        notices->show(failureSentence(failure), NoticeKind::failure, QStringLiteral("Reintentar"),
                      [receipts, notices, sale, again, settings] {
                          if (receipts && notices) {
                              startPrinting(*receipts, *notices, sale, again, settings);
                          }
                      });
        co_return;
    }
    if (printed.pdfPath.isEmpty()) {
        notices->show(QStringLiteral("Comprobante impreso"), NoticeKind::success);
        co_return;
    }
    const QString path = printed.pdfPath;
    notices->show(QStringLiteral("Comprobante guardado en ") + path, NoticeKind::success,
                  QStringLiteral("Abrir"), [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

void startPrinting(ReceiptService& receipts, Notices& notices, Sale sale, ReceiptOccasion occasion,
                   std::optional<ReceiptSettings> settings) {
    // It ends on its own, with a notice.
    runDetached(printAndTell(QPointer<ReceiptService>(&receipts), QPointer<Notices>(&notices),
                             std::move(sale), occasion, std::move(settings)),
                notices);
}

} // namespace

void printReceiptInBackground(ReceiptService& receipts, Notices& notices, Sale sale,
                              ReceiptOccasion occasion) {
    startPrinting(receipts, notices, std::move(sale), occasion, std::nullopt);
}

void printReceiptWithSettings(ReceiptService& receipts, Notices& notices, Sale sale, ReceiptOccasion occasion,
                              ReceiptSettings settings) {
    startPrinting(receipts, notices, std::move(sale), occasion, std::move(settings));
}

void receiptAfterSale(ReceiptService& receipts, Notices& notices, Sale sale) {
    ReceiptSettings settings;
    try {
        settings = receipts.settings();
    } catch (...) {
        // The sale is stored; a setting that cannot be read only costs the receipt.
        notices.show(QStringLiteral("Venta realizada"), NoticeKind::success);
        return;
    }
    if (settings.printOnCharge && settings.destination != ReceiptDestination::none) {
        notices.show(QStringLiteral("Venta realizada"), NoticeKind::success);
        printReceiptInBackground(receipts, notices, std::move(sale), ReceiptOccasion::charge);
        return;
    }
    if (settings.destination == ReceiptDestination::none) {
        notices.show(QStringLiteral("Venta realizada"), NoticeKind::success);
        return;
    }
    QPointer<ReceiptService> service(&receipts);
    QPointer<Notices> shownOn(&notices);
    notices.show(QStringLiteral("Venta realizada"), NoticeKind::success, QStringLiteral("Imprimir"),
                 [service, shownOn, sale] {
                     if (service && shownOn) {
                         printReceiptInBackground(*service, *shownOn, sale, ReceiptOccasion::charge);
                     }
                 });
}
