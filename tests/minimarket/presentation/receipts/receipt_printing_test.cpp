/*
 * Runs receipts from a stored sale to the printer and checks what arrives and what the cashier
 * sees. The fixture seeds two products, points the receipt settings at a destination and sells
 * through the real use case; the tests then print through ReceiptService or the background
 * helpers. Network jobs go to a FakePrinter on this machine, others to a file, a CUPS queue or a
 * PDF. Printing goes on while the event loop runs, so a test must wait for the job, the notice or
 * the task before it looks at the result.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/infrastructure/printing/printer_error.h"
#include "minimarket/infrastructure/printing/receipt_transports.h"
#include "minimarket/presentation/controllers/receipt_service.h"
#include "minimarket/presentation/screens/receipts/receipt_printing.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "support/escpos_reader.h"
#include "support/fake_printer.h"
#include "support/file_access.h"
#include "support/finish_task.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"
#include "support/test_values.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A shop with a scale product and a unit product, and the settings of a thermal printer at the address.
class ReceiptPrintingTest : public ::testing::Test {
protected:
    ReceiptPrintingTest() {
        // The placeholder products are replaced here, in the constructor's body, because seeding
        // needs the shell's store to exist already.
        palta = seedProduct(shell.store(),
                            ProductSeed(QStringLiteral("Palta Hass")).type(ProductType::weighed).price(5990));
        pan = seedProduct(shell.store(), ProductSeed(QStringLiteral("Pan amasado ñandú")).price(1190));
    }

    ReceiptService& receipts() { return shell.registry->get<ReceiptService>(); }

    void useDestination(ReceiptDestination destination, const QString& where, bool printOnCharge = true) {
        // Starts from the saved settings so that the code page, the cut and the shop's details
        // keep their values.
        ReceiptSettings settings = receipts().settings();
        settings.destination = destination;
        // The same text goes into all three places, and the destination decides which one counts.
        // The CUPS queue is not among them, so its test fills in the settings itself.
        settings.networkAddress = where;
        settings.devicePath = where;
        settings.pdfFolder = where;
        settings.printOnCharge = printOnCharge;
        receipts().saveSettings(settings);
    }

    Sale sell(PaymentMethod method, std::optional<std::int64_t> received = std::nullopt) {
        // Selling through the use case stores the sale and gives it a number, which the receipt
        // and the PDF's file name both need.
        FinalizeSale finalize(shell.store().unitOfWork(), IdGenerator(), Clock());
        // 750 g of palta is $4.493, two breads are $2.380 and the bag is $50: $6.923 in all, so
        // the $10.000 the cash tests hand over is enough. The bag's label carries signs outside
        // ASCII on purpose.
        return finalize.call({.productLines = {{.productId = palta.id(), .quantity = 750},
                                               {.productId = pan.id(), .quantity = 2}},
                              .customLines = {{.label = QStringLiteral("¿Bolsa? ¡Sí!"), .amountPesos = 50}},
                              .paymentMethod = method,
                              .cashReceivedPesos = received});
    }

    // Runs the event loop until a notice other than the one shown shows, or the time is up.
    bool waitForNotice(const QString& notThis, int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            // The print's progress and its notice are delivered by this loop; sleeping here
            // instead would hold them back until the time ran out.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // An empty notThis lets any notice with text end the wait, so an older one still on
            // show would end it too early.
            if (shell.notices().isShowing() && shell.notices().text() != notThis) {
                return true;
            }
        }
        return false;
    }

    // Declared before the products, so it is built first and destroyed last.
    ShellFixture shell{ShellFixture::Store::onboarded};
    Product palta = makeProduct(QStringLiteral("x"));
    Product pan = makeProduct(QStringLiteral("y"));
};

TEST_F(ReceiptPrintingTest, BytesAtANetworkPrinterReadBackAsTheReceiptWithTheDrawerOpenedOnlyForCash) {
    if (!escPosReaderInstalled()) {
        GTEST_SKIP() << "The ESC/POS reader is not installed: run scripts/install-deps";
    }
    // The drawer must open for cash at the moment of charging and at no other time: not for card
    // or transfer, and not when a cash receipt is printed again.
    struct Case {
        const char* what;
        PaymentMethod method;
        ReceiptOccasion occasion;
        int codePage;
        bool cut;
        std::size_t drawerKicks;
    };
    for (const Case c :
         {Case{"cash at the counter", PaymentMethod::cash, ReceiptOccasion::charge, 19, true, 1},
          Case{"card at the counter", PaymentMethod::card, ReceiptOccasion::charge, 19, true, 0},
          Case{"transfer, another code page, no cut", PaymentMethod::transfer, ReceiptOccasion::charge, 17,
               false, 0},
          Case{"cash printed again", PaymentMethod::cash, ReceiptOccasion::reprint, 19, true, 0}}) {
        SCOPED_TRACE(c.what);
        // A new printer for each case, so what it received is one job and the counts below start
        // from zero.
        FakePrinter printer;
        useDestination(ReceiptDestination::network, printer.address());
        // Read after useDestination has saved, or saving again would put the old destination back.
        ReceiptSettings settings = receipts().settings();
        settings.codePage = c.codePage;
        settings.cut = c.cut;
        receipts().saveSettings(settings);
        // Only cash has a received amount; the others pass none.
        const Sale sale = sell(c.method, c.method == PaymentMethod::cash ? std::optional<std::int64_t>(10000)
                                                                         : std::nullopt);

        finish(receipts().print(sale, c.occasion));
        // The sender may be done before the printer's side has taken in the last bytes, so the end
        // of the task is not enough.
        ASSERT_TRUE(printer.waitForJob(3000));

        const ReadJob read = readEscPos(printer.received());
        ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        // The expected text comes from the same layout the PDF and the counter use, plus a line
        // feed after the last row. What is tested is that encoding it for the printer and decoding
        // it again loses nothing.
        EXPECT_EQ(read.text.toStdString(),
                  (ReceiptService::lines(sale, settings).join(u'\n') + u'\n').toStdString());
        // Checked by name as well, since a letter replaced before both texts were made would leave
        // them equal.
        EXPECT_TRUE(read.text.contains(QStringLiteral("Pan amasado ñandú")));
        EXPECT_TRUE(read.text.contains(QStringLiteral("¿Bolsa? ¡Sí!")));
        // Exactly one choice of code page in the job, and the one in the settings.
        EXPECT_EQ(read.codePages, std::vector<int>{c.codePage});
        EXPECT_EQ(read.cuts, c.cut ? 1 : 0);
        // Stops the case here on a mismatch, since front() below needs an element.
        ASSERT_EQ(read.drawerKicks.size(), c.drawerKicks);
        if (c.drawerKicks == 1) {
            // The three numbers are the bytes after ESC p: the drawer's pin and the two pulse
            // times, 0x19 and 0xfa in the raw jobs further down.
            EXPECT_EQ(read.drawerKicks.front(), (std::vector<int>{0, 25, 250}));
        }
    }
}

TEST_F(ReceiptPrintingTest, APrinterThatFailsLeavesTheCounterReadyAndTheSaleAsStored) {
    struct Case {
        const char* what;
        FakePrinter::Behaviour behaviour;
        bool refusing;
        bool failureShown; // a receipt of a few lines fits in the connection's buffers of a printer that
                           // never reads
    };
    for (const Case c :
         {Case{"refusing", FakePrinter::Behaviour::takesEverything, true, true},
          Case{"accepting and never reading", FakePrinter::Behaviour::neverReads, false, false},
          Case{"closing mid-write", FakePrinter::Behaviour::hangsUpMidWrite, false, false}}) {
        SCOPED_TRACE(c.what);
        // The case before's notice goes, as after its seconds on show, so the wait below ends on this
        // case's own notice: its print has then ended, and none is still running when the test ends.
        shell.find<QLabel>(QStringLiteral("noticeLabel"))->hide();
        FakePrinter printer(c.behaviour);
        // The refusing case leaves the fake printer idle and uses a port that turns connections
        // away.
        useDestination(ReceiptDestination::network,
                       c.refusing ? QStringLiteral("127.0.0.1:%1").arg(refusingPort()) : printer.address());
        const Sale sale = sell(PaymentMethod::cash, 10000);
        // A text of the stored sale taken before printing, to show afterwards that a failed print
        // wrote nothing to it.
        const QString before = describe(*shell.store().sales()->getById(sale.id()));

        QElapsedTimer counter;
        counter.start();
        // Printed at once, so "Imprimir" is not offered.
        EXPECT_FALSE(receiptAfterSale(receipts(), shell.notices(), sale));
        // The call only starts the print. Even a printer that never reads may not hold up the next
        // customer.
        EXPECT_LT(counter.elapsed(), 20) << "the counter waited for the printer";

        // Waiting also keeps the print from outliving the printer and the shell it refers to.
        ASSERT_TRUE(waitForNotice(QString(), 5000));
        // For the other two cases either outcome is accepted, and only the appearance of a notice
        // is required.
        if (c.failureShown) {
            EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
            EXPECT_TRUE(shell.notices().text().startsWith(QStringLiteral("No se imprimió el comprobante: ")))
                << shell.notices().text().toStdString();
            EXPECT_EQ(shell.find<QPushButton>(QStringLiteral("noticeActionButton"))->text(),
                      QStringLiteral("Reintentar"));
        }
        EXPECT_EQ(describe(*shell.store().sales()->getById(sale.id())), before);
    }
}

TEST_F(ReceiptPrintingTest, RetryingAfterARefusalPrintsOnceThePrinterIsOn) {
    // The first attempt needs an address that fails at once, without running into a time limit.
    const quint16 port = refusingPort();
    useDestination(ReceiptDestination::network, QStringLiteral("127.0.0.1:%1").arg(port));
    const Sale sale = sell(PaymentMethod::card);
    printReceiptInBackground(receipts(), shell.notices(), sale, ReceiptOccasion::reprint);
    ASSERT_TRUE(waitForNotice(QString(), 5000));
    // Asserted, because the click below is on the button that a failure notice offers.
    ASSERT_EQ(shell.notices().kind(), NoticeKind::failure);

    FakePrinter printer;
    // Saved between the failure and the retry, so the retry has to read the settings again and not
    // reuse the address that refused.
    useDestination(ReceiptDestination::network, printer.address());
    shell.find<QPushButton>(QStringLiteral("noticeActionButton"))->click();
    ASSERT_TRUE(printer.waitForJob(3000));
    // The degree sign arrives as the single byte 0xf8 of the printer's code page, not as the two
    // bytes of UTF-8.
    EXPECT_TRUE(printer.received().contains("Venta N\xf8 "));
    ASSERT_TRUE(waitForNotice(QString(), 3000));
    EXPECT_EQ(shell.notices().text(), QStringLiteral("Comprobante impreso"));
}

TEST_F(ReceiptPrintingTest, WithoutPrintingOnChargeImprimirIsOfferedAndTheDrawerOpensOnce) {
    FakePrinter printer;
    // The false turns off printing on charge, which leaves only the drawer to be dealt with at the
    // sale.
    useDestination(ReceiptDestination::network, printer.address(), false);
    const Sale sale = sell(PaymentMethod::cash, 10000);

    EXPECT_TRUE(receiptAfterSale(receipts(), shell.notices(), sale));
    // The drawer opens with the cash sale, and nothing is printed until asked.
    const QByteArray kick("\x1b@\x1bp\x00\x19\xfa", 7);
    // The length is needed wherever these commands hold a zero byte; a plain C string would end at
    // it and drop the pulse times.
    ASSERT_TRUE(printer.waitForJob(3000));
    EXPECT_EQ(printer.received(), kick);

    // What the counter's "Imprimir" does.
    printReceiptInBackground(receipts(), shell.notices(), sale, ReceiptOccasion::reprint);
    // The cut is the last command of this receipt, so seeing it at the end means that the whole
    // job has arrived. Waiting for a job alone could be met by the drawer's earlier one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return printer.received().endsWith(QByteArray("\x1dVB\x00", 4)); }, 3000));
    // Received bytes pile up over both jobs: first the drawer's, then a receipt that opens with
    // ESC @ and code page 0x13, which is 19.
    EXPECT_TRUE(printer.received().startsWith(kick + "\x1b@\x1bt\x13"));
    EXPECT_EQ(printer.received().count(QByteArray("\x1bp", 2)), 1) << "the drawer opened again";
}

TEST_F(ReceiptPrintingTest, ACupsQueueThatCannotBeReachedIsNamedAsSuch) {
    ReceiptSettings settings = receipts().settings();
    settings.destination = ReceiptDestination::cupsQueue;
    // A name no machine is expected to have, so that nothing is printed for real.
    settings.cupsQueue = QStringLiteral("no_such_queue_brenlo");
    receipts().saveSettings(settings);
    QElapsedTimer took;
    took.start();
    try {
        finish(receipts().print(sell(PaymentMethod::card), ReceiptOccasion::reprint));
        // Reached only if no exception came. Without it a print that wrongly succeeded would pass
        // unnoticed.
        ADD_FAILURE() << "a queue that does not exist took the job";
    } catch (const PrinterError& error) {
        // Two causes are accepted because the answer depends on the CUPS of the machine that runs
        // the test.
        EXPECT_TRUE(error.cause() == PrinterError::Cause::queueRefused ||
                    error.cause() == PrinterError::Cause::timedOut)
            << error.what();
    }
    // Bounds the whole attempt, so a print system that does not answer cannot leave the task
    // hanging.
    EXPECT_LT(took.elapsed(), 4000);
}

// Each way a network printer fails, with a job larger than the connection's buffers so that the write is
// still under way when it fails.
TEST(NetworkPrinter, EachFailureEndsInTimeWithItsCause) {
    // 8 MiB. A receipt of a few hundred bytes would be swallowed by the socket buffers, and the
    // write would seem to succeed even with nobody reading.
    const QByteArray job(8 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        FakePrinter::Behaviour behaviour;
        bool refusing;
        // The sender must tell these three apart, as the person at the counter has something
        // different to do for each.
        PrinterError::Cause cause;
    };
    for (const Case c :
         {Case{"refusing", FakePrinter::Behaviour::takesEverything, true, PrinterError::Cause::refused},
          Case{"never reading", FakePrinter::Behaviour::neverReads, false, PrinterError::Cause::timedOut},
          Case{"closing mid-write", FakePrinter::Behaviour::hangsUpMidWrite, false,
               PrinterError::Cause::closedMidWrite}}) {
        SCOPED_TRACE(c.what);
        FakePrinter printer(c.behaviour);
        const quint16 port = c.refusing ? refusingPort() : printer.port();
        QElapsedTimer took;
        took.start();
        try {
            // A limit of 500 ms in place of a longer wait, which the 1500 ms bound below leaves a
            // second to spare for slow machines.
            finish(sendToNetworkPrinter(QStringLiteral("127.0.0.1"), port, job, 500ms));
            ADD_FAILURE() << "the job was taken";
        } catch (const PrinterError& error) {
            EXPECT_EQ(error.cause(), c.cause) << error.what();
        }
        EXPECT_LT(took.elapsed(), 1500);
    }
}

TEST(NetworkPrinter, AddressesReadWithTheDefaultPort) {
    struct Case {
        const char* text;
        bool readable;
        const char* host;
        quint16 port;
    };
    // Several colons without brackets are read as a bare IPv6 host, so "fe80::1" gets the default
    // port, and a port after such a host needs the bracketed form. Ports must be 1 to 65535, which
    // rules out 0 and 99999, and a bad port refuses the whole address instead of falling back to
    // 9100.
    for (const Case c :
         {Case{"192.168.1.50", true, "192.168.1.50", 9100}, Case{" impresora:9101 ", true, "impresora", 9101},
          Case{"[fe80::1]:9100", true, "fe80::1", 9100}, Case{"fe80::1", true, "fe80::1", 9100},
          Case{"", false, "", 0}, Case{"host:0", false, "", 0}, Case{"host:99999", false, "", 0},
          Case{"host:abc", false, "", 0}}) {
        SCOPED_TRACE(c.text);
        QString host;
        quint16 port = 0;
        const bool readable = parsePrinterAddress(QString::fromUtf8(c.text), host, port, 9100);
        EXPECT_EQ(readable, c.readable);
        // Host and port are left unchecked after a refusal, so callers should look at the result
        // first.
        if (c.readable) {
            EXPECT_EQ(host, QString::fromUtf8(c.host));
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST_F(ReceiptPrintingTest, ADeviceFileGetsTheJobAndAMissingOneIsNamedAsSuch) {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("lp0"));
    // Makes an empty file to stand in for the device. The temporary QFile closes at the end of the
    // statement, before anything is printed.
    QFile(device).open(QIODevice::WriteOnly);
    useDestination(ReceiptDestination::deviceFile, device);
    const Sale sale = sell(PaymentMethod::cash, 10000);

    finish(receipts().print(sale, ReceiptOccasion::charge));
    QFile written(device);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray job = written.readAll();
    EXPECT_TRUE(job.startsWith("\x1b@\x1bt\x13"));
    // The drawer command closes the job at a cash sale. Its zero byte is why the length is given.
    EXPECT_TRUE(job.endsWith(QByteArray("\x1bp\x00\x19\xfa", 5)));

    // "lp9" was not created, and printing must report that and not create an ordinary file in its
    // place.
    useDestination(ReceiptDestination::deviceFile, dir.filePath(QStringLiteral("lp9")));
    try {
        finish(receipts().print(sale, ReceiptOccasion::reprint));
        ADD_FAILURE() << "printed to a missing device";
    } catch (const PrinterError& error) {
        EXPECT_EQ(error.cause(), PrinterError::Cause::deviceMissing);
    }

    // Leaves no write permission, so the file exists but cannot be opened for writing, which is a
    // different cause from a missing one.
    QFile::setPermissions(device, QFile::ReadOwner);
    useDestination(ReceiptDestination::deviceFile, device);
    // Root on Unix is not held back by those permission bits. The object has a name so that it
    // lives until the test ends; a temporary would be gone before the print.
    const PermissionBitsEnforced asTheShopsUser;
    try {
        finish(receipts().print(sale, ReceiptOccasion::reprint));
        ADD_FAILURE() << "printed to a device that cannot be written";
    } catch (const PrinterError& error) {
        EXPECT_EQ(error.cause(), PrinterError::Cause::deviceDenied);
    }
}

TEST_F(ReceiptPrintingTest, APdfReceiptReadsBackAsItsText) {
    QTemporaryDir dir;
    // Only the path is made up here; the folder does not exist until the print creates it.
    const QString folder = dir.filePath(QStringLiteral("Comprobantes"));
    useDestination(ReceiptDestination::pdf, folder);
    const Sale sale = sell(PaymentMethod::cash, 10000);

    const PrintedReceipt printed = finish(receipts().print(sale, ReceiptOccasion::charge));
    // The path handed back must be the real one, as pdftotext opens it next.
    EXPECT_EQ(printed.pdfPath, folder + QStringLiteral("/venta_%1.pdf").arg(sale.number()));

    QProcess pdftotext;
    // The layout option keeps the rows in reading order, and the final dash sends the text to
    // standard output.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), printed.pdfPath, QStringLiteral("-")});
    // Also false when the program cannot be started, so pdftotext has to be installed.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // The columns are set by spaces, which a PDF does not keep as such: words are compared in order.
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    // Both sides have each run of white space reduced to one space, so the order and spelling of
    // the words are checked but the columns are not.
    EXPECT_EQ(text, ReceiptService::lines(sale, receipts().settings()).join(u' ').simplified());
}

} // namespace
