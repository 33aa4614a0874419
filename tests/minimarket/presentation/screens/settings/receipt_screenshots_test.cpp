// Pictures of the receipt settings and of a PDF receipt for the documentation, taken from the program's real
// window. Disabled: run through `scripts/screenshot <build dir> 'ReceiptScreenshots.*'`, which starts it
// under Xvfb with the folder in BRENLO_SCREENSHOT_DIR. The PDF is turned into a picture with pdftoppm.

#include "app/brenlovan_app.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/presentation/controllers/receipt_service.h"
#include "minimarket/presentation/screens/settings/receipt_settings_page.h"
#include "shell/navigator.h"
#include "support/finish_task.h"
#include "support/shell_fixture.h"
#include "support/store_test_data.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Prepares an onboarded shop that prints its receipts to a PDF folder, grabs the settings page as
// the screen shows it, then seeds three products, finalizes a cash sale of them and prints it. The
// settings are saved first because both halves lean on them: the page is pushed after the save,
// and the print yields the PDF path that the converter reads. Without a target folder, or on the
// offscreen platform, the test skips itself.
TEST(ReceiptScreenshots, DISABLED_SettingsAndPdfReceipt) {
    const QString folder = qEnvironmentVariable("BRENLO_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "set BRENLO_SCREENSHOT_DIR and run under a display";
    }
    ASSERT_TRUE(QDir().mkpath(folder));

    ShellFixture shell(ShellFixture::Store::onboarded, QSize(900, 1000));
    // The folder is deleted when the test returns, so the conversion of the PDF has to end before
    // that.
    QTemporaryDir pdfs;
    auto& receipts = shell.registry->get<ReceiptService>();
    // This is a local copy; the edits below reach the service through saveSettings.
    ReceiptSettings settings = receipts.settings();
    settings.shop.rut = QStringLiteral("76.123.456-7");
    settings.shop.address = QStringLiteral("Av. Grecia 1234, Ñuñoa");
    settings.shop.phone = QStringLiteral("+56 9 1234 5678");
    settings.destination = ReceiptDestination::pdf;
    settings.pdfFolder = pdfs.path();
    settings.printOnCharge = true;
    receipts.saveSettings(settings);

    shell.navigator().push(new ReceiptSettingsPage(shell.window->shell()));
    // grabWindow copies what is on the screen at that moment, so the page needs time to be laid
    // out and painted.
    QTest::qWait(400);
    const QPixmap picture = shell.window->screen()->grabWindow(shell.window->winId());
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("receipt_settings.png"))));

    SqliteMinimarketDatabase& store = shell.store();
    const Product cheese =
        seedProduct(store, ProductSeed(QStringLiteral("Queso gauda")).type(ProductType::weighed).price(9990));
    const Product milk = seedProduct(store, ProductSeed(QStringLiteral("Leche entera 1 L")).price(1190));
    const Product oil = seedProduct(
        store, ProductSeed(QStringLiteral("Aceite de maravilla botella familiar 1,5 L")).price(3490));
    FinalizeSale finalize(store.unitOfWork(), IdGenerator(), Clock());
    // Two units, a weighed product, a long name and a line without a product give the receipt
    // different kinds of line.
    const Sale sale = finalize.call({.productLines = {{.productId = milk.id(), .quantity = 2},
                                                      {.productId = cheese.id(), .quantity = 750},
                                                      {.productId = oil.id(), .quantity = 1}},
                                     .customLines = {{.label = QStringLiteral("Bolsa"), .amountPesos = 50}},
                                     .paymentMethod = PaymentMethod::cash,
                                     .cashReceivedPesos = 20000});
    const PrintedReceipt printed = finish(receipts.print(sale, ReceiptOccasion::charge));
    QProcess pdftoppm;
    // With -singlefile the picture gets no page number, and pdftoppm adds the extension itself,
    // which gives receipt_pdf.png.
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                    QStringLiteral("-singlefile"), printed.pdfPath,
                    QDir(folder).filePath(QStringLiteral("receipt_pdf"))});
    // Waits up to 30 seconds. The result is also false when the program could not be started.
    ASSERT_TRUE(pdftoppm.waitForFinished(30000));
    EXPECT_EQ(pdftoppm.exitCode(), 0);
}

} // namespace
