/*
 * Prints receipts and opens the cash drawer in the background, and reports through notices. The
 * work is started with runDetached, so the caller does not wait for it; each coroutine first lets
 * one event-loop turn pass, then does its work and offers a retry if it failed. receiptAfterSale
 * decides from the stored settings whether to print now, and otherwise whether to open the drawer
 * and whether a receipt can be offered. The service and the notices are held by QPointer and
 * tested after a wait before they are used.
 */
#include "minimarket/presentation/screens/receipts/receipt_printing.h"

#include "minimarket/infrastructure/printing/printer_error.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/printer_failure_sentence.h"
#include "shell/notices.h"
#include "shell/run_detached.h"

#include <QCoro/QCoroTimer>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace {

// Declared ahead because printing and its retry need each other: the failure notice of
// printAndTell calls startPrinting, which runs printAndTell again.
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
        // Held back until both pointers have been tested, since the notices may have gone during
        // the wait.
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
    // An empty path means there is no PDF to open, so this notice carries no action.
    if (printed.pdfPath.isEmpty()) {
        notices->show(QStringLiteral("Comprobante impreso"), NoticeKind::success);
        co_return;
    }
    const QString path = printed.pdfPath;
    notices->show(QStringLiteral("Comprobante guardado en ") + path, NoticeKind::success,
                  QStringLiteral("Abrir"), [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

// The cash drawer of a cash sale that is not printed at once; a failure says so, with "Reintentar".
QCoro::Task<> openDrawerAndTell(QPointer<ReceiptService> receipts, QPointer<Notices> notices,
                                ReceiptSettings settings) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!receipts) {
        co_return;
    }
    std::exception_ptr failure;
    QString sentence;
    try {
        co_await receipts->openDrawer(settings);
    } catch (const PrinterError& error) {
        failure = std::current_exception();
        sentence = drawerFailureSentence(error);
    } catch (...) {
        failure = std::current_exception();
        sentence = failureSentence(failure);
    }
    // Success is silent: a notice appears only for a failure.
    if (!failure || !notices || !receipts) {
        co_return;
    }
    notices->show(sentence, NoticeKind::failure, QStringLiteral("Reintentar"), [receipts, notices, settings] {
        if (receipts && notices) {
            runDetached(openDrawerAndTell(receipts, notices, settings), *notices);
        }
    });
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

// The result tells the caller whether a receipt can still be offered: false once printing has been
// started, without a destination or when the settings cannot be read. With a network destination
// and printOnCharge off it is true, and a cash sale with drawerKick set also opens the drawer.
bool receiptAfterSale(ReceiptService& receipts, Notices& notices, Sale sale) {
    ReceiptSettings settings;
    try {
        settings = receipts.settings();
    } catch (...) {
        // The sale is stored; a setting that cannot be read only costs the receipt.
        return false;
    }
    if (settings.printOnCharge && settings.destination != ReceiptDestination::none) {
        printReceiptInBackground(receipts, notices, std::move(sale), ReceiptOccasion::charge);
        return false;
    }
    // The drawer is opened only for these three destinations; with another one, drawerKick has no
    // effect here.
    const bool thermal = settings.destination == ReceiptDestination::deviceFile ||
                         settings.destination == ReceiptDestination::network ||
                         settings.destination == ReceiptDestination::cupsQueue;
    // Worked out before settings is moved into the drawer coroutine.
    const bool offered = settings.destination != ReceiptDestination::none;
    if (thermal && settings.drawerKick && sale.paymentMethod() == PaymentMethod::cash) {
        runDetached(openDrawerAndTell(QPointer<ReceiptService>(&receipts), QPointer<Notices>(&notices),
                                      std::move(settings)),
                    notices);
    }
    return offered;
}
