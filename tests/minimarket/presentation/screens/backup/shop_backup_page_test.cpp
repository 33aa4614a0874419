/*
 * Drives the shop backup page with clicks and keys in a real shell window, using a temporary
 * directory as the folder for the copies. The fixture's helpers make the sales, open the page and
 * choose the folder; the tests then read the page's labels, its list of copies, the notices and
 * the files beside the live database. A folder has to be chosen before a copy can be made, and a
 * copy has to exist before it can be restored. Backing up and restoring finish some time after the
 * click, so their results are awaited with the _SOON macros. The final test calls the comparison
 * text directly, with no window.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/presentation/screens/backup/shop_backup_page.h"
#include "screens/components/confirm_dialog.h"
#include "screens/main_menu_page.h"
#include "services/shop_backup_service.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/run_detached.h"
#include "support/shell_fixture.h"
#include "support/soon.h"
#include "support/store_test_data.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The page over the program's own registry; the preferences of the copies are the test run's own
// (Qt's test mode) and are cleared before and after.
class ShopBackupPageTest : public ::testing::Test {
protected:
    // The fixture's members are built before this body runs and destroyed after the destructor's
    // body, so both clearings happen while the shell exists, and the first one comes before a test
    // can open the page.
    ShopBackupPageTest() { clearPreferences(); }
    ~ShopBackupPageTest() override { clearPreferences(); }

    // QSettings::remove takes the key together with the keys below it, so the whole group goes at
    // once and other preferences are left alone.
    static void clearPreferences() { Preferences::standard().open()->remove(QStringLiteral("shop_backup")); }

    // The page must be the current screen as soon as the push returns, with no waiting. EXPECT_NE
    // does not stop the test, so if another screen is on top the caller receives null after the
    // failure is recorded.
    ShopBackupPage* openPage() {
        runDetached(shell.navigator().push(new ShopBackupPage(shell.window->shell())), shell.notices());
        auto* page = qobject_cast<ShopBackupPage*>(shell.current());
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Records sales straight through the use case, without the sales screen. Each call seeds a
    // product of its own, so sell(2) followed by sell(3) leaves 2 products and 5 sales, the
    // numbers the restore question is checked against.
    void sell(int count) {
        const Product bread = seedProduct(shell.store(), ProductSeed(QStringLiteral("Pan")).price(1500));
        for (int i = 0; i < count; ++i) {
            FinalizeSaleInput input;
            input.paymentMethod = PaymentMethod::card;
            input.productLines.push_back({.productId = bread.id(), .quantity = 1});
            FinalizeSale(shell.store().unitOfWork(), IdGenerator(), Clock()).call(input);
        }
    }

    // Searches only below the given page, by object name and type. A missing widget records a
    // failure that names it and returns null.
    template <typename T> T* in(QWidget* page, const char* name) {
        auto* widget = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Goes through the page's own dialog as a person would. It waits for the dialog to appear
    // before filling it in, and for it to be gone before returning, so the caller looks at the
    // page after the choice has been made.
    void chooseFolder(QWidget* page, const QString& folder) {
        QTest::mouseClick(in<QPushButton>(page, "chooseFolderButton"), Qt::LeftButton);
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE_SOON((dialog = page->findChild<QFileDialog*>(QStringLiteral("folderDialog"))) != nullptr);
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        // accept is protected in QFileDialog but public and virtual in QDialog, so the call
        // through the base compiles and still runs the override.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own, which takes the selection
        ASSERT_TRUE_SOON(page->findChild<QFileDialog*>(QStringLiteral("folderDialog")) == nullptr);
    }

    ShellFixture shell{ShellFixture::Store::onboarded};
    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // folder, which is deleted with the fixture.
    QTemporaryDir usb;
};

TEST_F(ShopBackupPageTest, WithoutAFolderItSaysTheDataHasNoCopyOffThisComputer) {
    ShopBackupPage* page = openPage();
    EXPECT_TRUE(in<QLabel>(page, "noDestinationLabel")->isVisible());
    EXPECT_EQ(in<QLabel>(page, "folderLabel")->text(), QStringLiteral("Sin carpeta elegida"));
    EXPECT_EQ(in<QLabel>(page, "lastSuccessLabel")->text(),
              QStringLiteral("Todavía no hay ninguna copia buena de la tienda."));
    EXPECT_FALSE(in<QPushButton>(page, "backUpNowButton")->isEnabled());
}

// Follows one copy through its life: 2 sales are copied, 3 more are made, and the question before
// restoring must compare 2 with 5 and announce 3 lost. Confirming must first put the shop's
// present state among the copies.
TEST_F(ShopBackupPageTest, BacksUpNowListsTheCopyAndRestoresItAfterSayingWhatIsLost) {
    sell(2);
    ShopBackupPage* page = openPage();
    chooseFolder(page, usb.path());
    EXPECT_FALSE(in<QLabel>(page, "noDestinationLabel")->isVisible());
    EXPECT_EQ(in<QLabel>(page, "folderLabel")->text(), usb.path());

    QTest::mouseClick(in<QPushButton>(page, "backUpNowButton"), Qt::LeftButton);
    // The pointer is kept to the end of the test, so the page has to refill this same widget when
    // the list changes, not replace it.
    auto* list = in<QTreeWidget>(page, "localCopiesList");
    ASSERT_EQ_SOON(list->topLevelItemCount(), 1);
    ASSERT_EQ_SOON(shell.notices().text(), QStringLiteral("Copia de la tienda guardada y verificada"));
    // Column 2 holds the number of sales in the copy and column 3 how the copy came about.
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("2"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("Manual"));
    EXPECT_TRUE(
        in<QLabel>(page, "lastSuccessLabel")->text().startsWith(QStringLiteral("Última copia buena: ")));

    // These sales come after the copy and add a second product, which is why the text below says 1
    // producto for the copy and 2 productos for the shop.
    sell(3);
    list->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(in<QPushButton>(page, "restoreCopyButton"), Qt::LeftButton);
    ConfirmDialog* asked = nullptr;
    ASSERT_TRUE_SOON((asked = page->findChild<ConfirmDialog*>()) != nullptr);
    const QString text = asked->findChild<QLabel*>(QStringLiteral("dialogTextLabel"))->text();
    EXPECT_TRUE(text.contains(QStringLiteral("La copia: «Mi Tienda», 1 producto, 2 ventas")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("La tienda ahora: «Mi Tienda», 2 productos, 5 ventas")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Se perderán 3 ventas"))) << text.toStdString();

    // The sign of a confirmed restore is the pending file that belongs to the live database. The
    // test does not look for the live data itself to have changed.
    const QString live = QDir(shell.folder.path()).filePath(QStringLiteral("brenlo_minimarket.db"));
    QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE_SOON(QFile::exists(pendingRestorePath(live)));
    // The manual copy is joined by one taken before restoring. That one stands in the first row
    // with all 5 sales, so the 3 that the restore drops are still held in a copy.
    ASSERT_EQ_SOON(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("Antes de restaurar"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("5"));
}

TEST_F(ShopBackupPageTest, ACancelledRestoreAndABadFileChangeNothing) {
    sell(1);
    ShopBackupPage* page = openPage();
    chooseFolder(page, usb.path());
    QTest::mouseClick(in<QPushButton>(page, "backUpNowButton"), Qt::LeftButton);
    auto* list = in<QTreeWidget>(page, "localCopiesList");
    ASSERT_EQ_SOON(list->topLevelItemCount(), 1);
    // Taken after the backup, so the list is the state that both the cancelled restore and the
    // refused one must come back to. It compares file names, not contents.
    const QStringList before = QDir(shell.folder.path()).entryList(QDir::Files);

    list->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(in<QPushButton>(page, "restoreCopyButton"), Qt::LeftButton);
    ConfirmDialog* asked = nullptr;
    ASSERT_TRUE_SOON((asked = page->findChild<ConfirmDialog*>()) != nullptr);
    QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    ASSERT_TRUE_SOON(page->findChild<ConfirmDialog*>() == nullptr);
    // Awaited instead of compared at once, so a file that exists only for a moment while the
    // question is open does not fail the test.
    ASSERT_EQ_SOON(QDir(shell.folder.path()).entryList(QDir::Files), before);

    // The file is named like a copy but holds 4096 letters instead of a database. The list still
    // shows it, as the count of 2 below proves, so the refusal has to come when it is restored.
    const QString notAStore = usb.filePath(QStringLiteral("tienda_2026-01-01_10-00-00_manual_3.db"));
    QFile file(notAStore);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // As a window manager does once a dialog is gone; the offscreen platform leaves no window active.
    shell.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window.get()));
    // F5 makes the page read the folder again, which is how a file put there from outside gets
    // into the list. The key needs an active window to reach it.
    QTest::keyClick(list, Qt::Key_F5);
    ASSERT_EQ_SOON(list->topLevelItemCount(), 2);
    // Looks the row up by the path stored in column 0, so the test does not depend on where the
    // list sorts the bad file.
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->data(0, Qt::UserRole).toString() == notAStore) {
            // As a click does: the row selected alone.
            list->setCurrentItem(list->topLevelItem(row));
        }
    }
    QTest::mouseClick(in<QPushButton>(page, "restoreCopyButton"), Qt::LeftButton);
    ASSERT_EQ_SOON(shell.notices().text(),
                   QStringLiteral("La copia está dañada o no es una copia de la tienda. No se cambió nada."));
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_EQ(QDir(shell.folder.path()).entryList(QDir::Files), before);
}

TEST_F(ShopBackupPageTest, AnUnpluggedFolderIsToldInSpanishOnThePage) {
    ShopBackupPage* page = openPage();
    const QString gone = usb.filePath(QStringLiteral("pendrive"));
    // The folder has to exist while it is being chosen. Removing it afterwards leaves the page
    // with a remembered path that leads nowhere, as when a drive is pulled out.
    QDir().mkpath(gone);
    chooseFolder(page, gone);
    QDir(gone).removeRecursively();
    QTest::mouseClick(in<QPushButton>(page, "backUpNowButton"), Qt::LeftButton);
    const QString sentence =
        QStringLiteral("No se encontró la carpeta de las copias. Revisa que el pendrive o el "
                       "disco esté conectado, o elige otra carpeta.");
    ASSERT_EQ_SOON(shell.notices().text(), sentence);
    // The sentence is expected twice: in the notice and in a label on the page itself.
    auto* failure = in<QLabel>(page, "failureLabel");
    ASSERT_TRUE_SOON(failure->isVisible());
    EXPECT_EQ(failure->text(), sentence);
}

TEST_F(ShopBackupPageTest, TheMainMenuSaysWhenTheShopHasNoCopyAndOpensThePage) {
    // Found once and used again after coming back, so the main menu must keep the same button and
    // only show or hide it.
    auto* notice = shell.find<QPushButton>(QStringLiteral("shopBackupNotice"));
    EXPECT_FALSE(notice->isVisible()) << "no sales yet";
    sell(1);
    // Opening the page and going back returns to the menu after the sale, and only then is its
    // notice expected to be visible.
    runDetached(shell.navigator().push(new ShopBackupPage(shell.window->shell())), shell.notices());
    shell.navigator().back();
    ASSERT_TRUE_SOON(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("La tienda todavía no tiene ninguna copia de respaldo"));
    QTest::mouseClick(notice, Qt::LeftButton);
    ASSERT_TRUE_SOON(qobject_cast<ShopBackupPage*>(shell.current()) != nullptr);
}

} // namespace

namespace {

// One product and one lost sale are said in the singular, as a shop reads them.
TEST(RestoreComparison, SaysOneInTheSingular) {
    // The first argument is the copy and the second the shop as it is now. 2 - 1 = 1 sale lost,
    // which selects Se perderá and venta, where the 3 lost sales of the page's test give Se
    // perderán and ventas.
    const QString text = restoreComparison(StoreContents{QStringLiteral("Mi Tienda"), 1, 1, {}},
                                           StoreContents{QStringLiteral("Mi Tienda"), 2, 2, {}});
    EXPECT_TRUE(text.contains(QStringLiteral("La copia: «Mi Tienda», 1 producto, 1 venta.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Se perderá 1 venta registrada después de la copia")))
        << text.toStdString();
}

} // namespace
