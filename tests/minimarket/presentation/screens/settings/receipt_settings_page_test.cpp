/*
 * Drives the receipt settings page as a user would, from its entry in the settings menu, and
 * compares what the page shows with what ReceiptService holds. One test goes through two refused
 * saves to an accepted one; the other prints a sample to a fake network printer and reads the
 * received bytes back as text. Both start from a new onboarded shop and rely on the page leaving
 * the stored settings alone until a save is accepted.
 */
#include "minimarket/presentation/controllers/receipt_service.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "minimarket/presentation/screens/settings/receipt_settings_page.h"
#include "screens/settings_page.h"
#include "shell/notices.h"
#include "support/escpos_reader.h"
#include "support/fake_printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class ReceiptSettingsPageTest : public ::testing::Test {
protected:
    // Goes through the menu entry, so the way to the page is tested too. The assertion at the end
    // returns from this helper alone; the test body would still go on after a failure.
    void open() {
        shell.navigator().push(new SettingsPage(shell.window->shell()));
        QTest::qWait(30);
        auto* entry = shell.find<QPushButton>("receiptSettingsEntry");
        EXPECT_EQ(entry->findChild<QLabel*>("entryTitleLabel")->text(), "Impresora y comprobante");
        QTest::mouseClick(entry, Qt::LeftButton);
        ASSERT_TRUE(
            eventually([&] { return qobject_cast<ReceiptSettingsPage*>(shell.current()) != nullptr; }));
    }

    ReceiptService& receipts() { return shell.registry->get<ReceiptService>(); }

    ShellFixture shell{ShellFixture::Store::onboarded};
};

TEST_F(ReceiptSettingsPageTest, ShowsTheDefaultsAndKeepsWhatIsSaved) {
    open();
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Impresora y comprobante");
    EXPECT_EQ(shell.find<QLineEdit>("footerField")->text(), "Gracias por su compra");
    EXPECT_EQ(shell.find<QLineEdit>("codePageField")->text(), "19");
    EXPECT_EQ(shell.find<QComboBox>("destinationBox")->currentText(), "Sin impresora");
    // With no printer chosen the address field is disabled; choosing the network destination below
    // enables it.
    EXPECT_FALSE(shell.find<QLineEdit>("networkAddressField")->isEnabled());

    retype(shell.find<QLineEdit>("rutField"), "76.123.456-7");
    retype(shell.find<QLineEdit>("addressField"), "Av. Grecia 1234, Ñuñoa");
    retype(shell.find<QLineEdit>("footerField"), "¡Vuelva pronto!");
    // The boxes are set by position: index 1 of the paper box is saved as columns48, and index 2
    // of the destination box as network.
    shell.find<QComboBox>("paperBox")->setCurrentIndex(1);
    shell.find<QComboBox>("destinationBox")->setCurrentIndex(2);
    EXPECT_TRUE(shell.find<QLineEdit>("networkAddressField")->isEnabled());
    // A space where the colon before the port belongs makes the address unreadable, so the whole
    // save is refused and the stored destination stays none.
    retype(shell.find<QLineEdit>("networkAddressField"), "192.168.1.50 9100");
    QTest::mouseClick(shell.find<QPushButton>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(shell.notices().text(),
              "Escribe la dirección de la impresora como 192.168.1.50 o 192.168.1.50:9100.");
    EXPECT_EQ(receipts().settings().destination, ReceiptDestination::none);

    retype(shell.find<QLineEdit>("networkAddressField"), "192.168.1.50");
    // The address is now valid, so the refusal comes from the code page: 300 is above the limit of
    // 255.
    retype(shell.find<QLineEdit>("codePageField"), "300");
    QTest::mouseClick(shell.find<QPushButton>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(shell.notices().text(), "La página de códigos es un número de 0 a 255.");

    // The fields keep their contents after a refusal, so the tax number, address and footer typed
    // at the start are saved by this third click.
    retype(shell.find<QLineEdit>("codePageField"), "16");
    shell.find<QCheckBox>("printOnChargeCheck")->setChecked(true);
    shell.find<QCheckBox>("drawerCheck")->setChecked(false);
    QTest::mouseClick(shell.find<QPushButton>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(shell.notices().text(), "Ajustes guardados");

    const ReceiptSettings saved = receipts().settings();
    EXPECT_EQ(saved.shop.rut, "76.123.456-7");
    EXPECT_EQ(saved.shop.address, "Av. Grecia 1234, Ñuñoa");
    EXPECT_EQ(saved.shop.footer, "¡Vuelva pronto!");
    // The name was not typed here, so a save has to carry over the one the shop already had.
    EXPECT_EQ(saved.shop.name, "Mi Tienda");
    EXPECT_EQ(saved.width, ReceiptWidth::columns48);
    EXPECT_EQ(saved.destination, ReceiptDestination::network);
    EXPECT_EQ(saved.networkAddress, "192.168.1.50");
    EXPECT_EQ(saved.codePage, 16);
    EXPECT_TRUE(saved.printOnCharge);
    EXPECT_FALSE(saved.drawerKick);
}

TEST_F(ReceiptSettingsPageTest, APrintTestUsesWhatTheFieldsHoldWithEveryAccentedLetter) {
    if (!escPosReaderInstalled()) {
        GTEST_SKIP() << "The ESC/POS reader is not installed: run scripts/install-deps";
    }
    FakePrinter printer;
    open();
    // Nothing is saved before the sample is printed, so the job can reach the fake printer only if
    // the page uses the values in its fields.
    shell.find<QComboBox>("destinationBox")->setCurrentIndex(2);
    retype(shell.find<QLineEdit>("networkAddressField"), printer.address());
    QTest::mouseClick(shell.find<QPushButton>("testPrintButton"), Qt::LeftButton);
    ASSERT_TRUE(printer.waitForJob(3000));

    const ReadJob read = readEscPos(printer.received());
    // The letters are checked after decoding, so a wrong code page or a wrong byte shows up as a
    // missing group. The whole text is added to the failure message.
    for (const char* letters : {"áéíóú", "ÁÉÍÓÚ", "Ññ", "Üü", "¿", "¡", "$"}) {
        EXPECT_TRUE(read.text.contains(QString::fromUtf8(letters))) << letters << "\n"
                                                                    << read.text.toStdString();
    }
    // A sample opens no drawer, and nothing was saved.
    EXPECT_TRUE(read.drawerKicks.empty());
    EXPECT_EQ(receipts().settings().destination, ReceiptDestination::none);
}

} // namespace
