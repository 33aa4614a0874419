/*
 * Drives the backups page end to end against a fake Google Drive and a temporary store folder. The
 * fixture plants files in the fake Drive and builds live SQLite files; the tests then open the
 * page, click its real buttons and wait for notices, rows or requests. Failures and pauses are
 * armed on the fake before the action they should hit. The restore tests compare the live file
 * byte for byte with what it held before or with the chosen backup, and use the categories page to
 * see that the store can still be read. Most waits poll with the event loop running, because the
 * page works asynchronously.
 */
#include "screens/components/confirm_dialog.h"
#include "screens/settings/backups_page.h"
#include "screens/settings/categories_page.h"
#include "screens/settings_page.h"
#include "services/backup_setup.h"
#include "services/google_settings.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "support/google_fixture.h"
#include "support/local_inventory_file.h"
#include "support/qt_printers.h"
#include "support/shell_fixture.h"
#include "support/soon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace {

using Endpoint = FakeGoogle::Endpoint;

// Holds the fake Google, the shell and the helpers shared by the tests. Helpers that use ASSERT
// macros return void, as those macros require, and a failure in one ends only that helper, not the
// test that called it.
class BackupsPageTest : public ::testing::Test {
protected:
    // The setup is registered before any page exists, so pages work on the shell's temporary
    // folder, the fixture's preferences and its short limits instead of the real ones.
    BackupsPageTest() {
        shell.registry->registerInstance(std::make_unique<BackupSetup>(
            BackupSetup{shell.folder.path(), fx.preferences, GoogleFixture::quickLimits()}));
    }
    // Whatever a page still has under way ends before the fake Google and the window go.
    ~BackupsPageTest() override {
        // Each page found gets up to 10 seconds; one that stays busy fails the test that left it
        // so.
        for (BackupsPage* page : shell.window->findChildren<BackupsPage*>()) {
            EXPECT_TRUE(QTest::qWaitFor([page] { return isIdle(page); }, 10000));
        }
    }

    QString liveFile() const {
        return QDir(shell.folder.path()).filePath(QStringLiteral("brenlo_local_inventory.db"));
    }
    // Makes a store with an empty table, enough for there to be something to back up. The CREATE
    // TABLE throws if the table is already there, so a test can call this only once.
    void makeLiveFile() {
        SQLite::Database db(liveFile().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE categorias (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)");
    }

    // The Drive's backup folder, with files named as given, oldest first.
    QStringList putBackups(const QStringList& names) {
        QStringList ids;
        for (const QString& name : names) {
            // The 2048 bytes of filler are what the page shows as "2.0 KB"; they are no database,
            // so these files suit tests of listing and deleting, not of restoring.
            ids << putBackup(name, QByteArray(2048, 'x'));
        }
        return ids;
    }
    QString putBackup(const QString& name, const QByteArray& content) {
        // The folder is added with the first file and reused afterwards, so a test that puts no
        // backup starts without one.
        const std::optional<QString> folder = fx.google.backupFolder();
        return fx.google.addFile(
            name, folder ? *folder : fx.google.addFolder(QStringLiteral("brenlovan_backups")), content);
    }

    // A backup's bytes: a store that holds these categories.
    static QByteArray storeWith(const std::vector<std::string>& categories) {
        LocalInventoryFile copy;
        for (const std::string& name : categories) {
            copy.insertCategory(name);
        }
        // The connection is closed before the bytes are read, so that the file on disk holds
        // everything that was inserted.
        copy.closeConnection();
        return contents(copy.path());
    }
    // A file that cannot be opened reads as empty, so a live file that went missing shows up as a
    // mismatch with its earlier bytes.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The live file with one category, "Novela", and no connection left open on it.
    QByteArray makeLiveStore() {
        LocalInventoryFile live(shell.folder.path());
        live.insertCategory("Novela");
        live.closeConnection();
        return contents(liveFile());
    }

    // Goes through the settings entry as a user would, which leaves the settings page beneath the
    // categories page.
    void openCategoriesPage() {
        shell.navigator().push(new SettingsPage(shell.window->shell()));
        click(shell.find<QPushButton>(QStringLiteral("categoriesEntry")));
        ASSERT_TRUE_SOON(qobject_cast<CategoriesPage*>(shell.current()) != nullptr);
    }
    // The names the categories page lists, top to bottom.
    QStringList categoriesShown() const {
        const QAbstractItemModel* model = shell.find<QListView>(QStringLiteral("itemList"))->model();
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row) {
            names << model->index(row, 0).data().toString();
        }
        return names;
    }

    // Asks to restore the backup of that name and confirms.
    void restore(BackupsPage* page, const QString& name) {
        for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("backupRow"))) {
            if (row->findChild<QLabel*>(QStringLiteral("backupNameLabel"))->text() == name) {
                click(row->findChild<QToolButton*>(QStringLiteral("restoreButton")));
                ConfirmDialog* asked = dialog(page);
                ASSERT_NE(asked, nullptr);
                click(asked->findChild<QPushButton*>(QStringLiteral("confirmButton")));
                // Stops at the first match: the confirmed restore is now under way, and falling
                // out of the loop would reach the FAIL below.
                return;
            }
        }
        FAIL() << "No backup row " << name.toStdString();
    }

    // Pushes a new page and returns once its first listing is over, so callers can look at rows at
    // once. Arm a failure or a refused consent before calling this if it should hit that listing.
    BackupsPage* openPage() {
        auto* page = new BackupsPage(shell.window->shell());
        shell.navigator().push(page);
        waitUntilLoaded(page);
        return page;
    }
    static void waitUntilLoaded(BackupsPage* page) {
        ASSERT_TRUE_SOON(!page->findChild<QProgressBar*>(QStringLiteral("loadingIndicator"))->isVisible());
    }
    // isVisibleTo asks whether the widget would show if the page did. With isVisible, a page
    // covered by another one would count as idle while still working.
    static bool isIdle(BackupsPage* page) {
        return !page->findChild<QProgressBar*>(QStringLiteral("loadingIndicator"))->isVisibleTo(page) &&
               !page->findChild<QWidget*>(QStringLiteral("busyLayer"))->isVisibleTo(page);
    }

    // Gives the labels' texts in the order findChildren meets them, which the tests compare with
    // the expected order of the rows.
    static QStringList texts(QWidget* within, const QString& name) {
        QStringList found;
        for (const QLabel* label : within->findChildren<QLabel*>(name)) {
            found << label->text();
        }
        return found;
    }

    // A disabled button ignores a click without a sign, and the test would then wait for nothing;
    // the assertions report it here instead.
    static void click(QWidget* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Waits for the confirmation and returns it, or null if none came in time, so a caller that
    // wants to stop cleanly checks the result.
    ConfirmDialog* dialog(BackupsPage* page) {
        ConfirmDialog* shown = nullptr;
        // ASSERT macros need a function that returns void, so the wait runs inside a lambda and
        // hands the dialog out through the captured variable.
        [&] {
            ASSERT_TRUE_SOON((shown = page->findChild<ConfirmDialog*>()) != nullptr);
        }();
        return shown;
    }

    // Declared before the shell, so it is destroyed after it: the window and its pages go while
    // the fake Google and the preferences still exist.
    GoogleFixture fx;
    ShellFixture shell{ShellFixture::Store::onboarded};
};

// The cases sit on both sides of the step at 1024: 1023 stays in bytes, 1024 becomes "1.0 KB", and
// 1536 / 1024 gives "1.5 KB". A missing size gives an empty text, unlike a size of 0.
TEST(BackupFormatting, SizesInBytesKilobytesAndMegabytes) {
    struct Case {
        std::optional<qint64> bytes;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, ""},  {0, "0 B"},
        {1023, "1023 B"},    {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {10 * 1024, "10.0 KB"},
        {1048576, "1.0 MB"}, {52428800, "50.0 MB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatBackupSize(c.bytes), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(BackupFormatting, DatesAreInLocalTimeWithPaddedParts) {
    // Chile is UTC-3 in March and in December (the test runs in America/Santiago), as the backup's name is.
    EXPECT_EQ(formatBackupDate(QDateTime(QDate(2024, 3, 7), QTime(2, 5), Qt::UTC)), "06/03/2024 23:05");
    EXPECT_EQ(formatBackupDate(QDateTime(QDate(2026, 12, 15), QTime(20, 26), Qt::UTC)), "15/12/2026 17:26");
    EXPECT_EQ(formatBackupDate(std::nullopt), "Fecha desconocida");
}

TEST_F(BackupsPageTest, TheSettingsEntryOpensThePage) {
    shell.navigator().push(new SettingsPage(shell.window->shell()));
    click(shell.find<QPushButton>(QStringLiteral("backupsEntry")));
    ASSERT_TRUE_SOON(qobject_cast<BackupsPage*>(shell.current()) != nullptr);
    EXPECT_EQ(shell.current()->title(), "Gestión de Backups");
}

TEST_F(BackupsPageTest, ShowsTheAutomaticSectionAboveTheManualOneNewestFirst) {
    const QStringList ids = putBackups({QStringLiteral("auto_2024-03-01_09-00-00.db"),
                                        QStringLiteral("manual_2024-03-02_10-00-00.db"),
                                        QStringLiteral("auto_2024-03-08_09-00-00.db")});
    // The size travels as text, so one that is not a number must be treated as unknown, not as
    // zero.
    fx.google.file(ids[1]).sizeText = QStringLiteral("unknown"); // no size
    // Taking away the time of the file added last moves it from first to last place in the
    // automatic section, whatever date its name carries.
    fx.google.file(ids[2]).createdTime.reset();
    fx.google.file(ids[0]).sizeText = QStringLiteral("1536");

    BackupsPage* page = openPage();
    QWidget* automatic = page->findChild<QWidget*>(QStringLiteral("automaticSection"));
    QWidget* manual = page->findChild<QWidget*>(QStringLiteral("manualSection"));
    ASSERT_TRUE(automatic && manual);
    EXPECT_LT(automatic->y(), manual->y());
    EXPECT_EQ(texts(automatic, QStringLiteral("sectionTitleLabel")), QStringList{"Automáticos (máx. 5)"});
    EXPECT_EQ(texts(manual, QStringLiteral("sectionTitleLabel")), QStringList{"Manuales"});

    // The fake's clock gives each file the minute after the one before, from 12:00 UTC (09:00 in
    // Santiago) on 7 March 2024; the Drive puts one without a time last. An unknown size shows nothing.
    EXPECT_EQ(texts(automatic, QStringLiteral("backupNameLabel")),
              (QStringList{"auto_2024-03-01_09-00-00.db", "auto_2024-03-08_09-00-00.db"}));
    EXPECT_EQ(texts(automatic, QStringLiteral("backupDetailLabel")),
              (QStringList{"07/03/2024 09:02  1.5 KB", "Fecha desconocida  2.0 KB"}));
    EXPECT_EQ(texts(manual, QStringLiteral("backupNameLabel")), QStringList{"manual_2024-03-02_10-00-00.db"});
    // The two spaces that separate date and size stay, even with no size after them.
    EXPECT_EQ(texts(manual, QStringLiteral("backupDetailLabel")), QStringList{"07/03/2024 09:03  "});
    EXPECT_EQ(page->findChildren<QToolButton*>(QStringLiteral("deleteButton")).size(), 3);
}

TEST_F(BackupsPageTest, OnlyManualBackupsShowOnlyTheirSectionAndNoneShowTheEmptyText) {
    putBackups({QStringLiteral("manual_2024-03-02_10-00-00.db")});
    BackupsPage* page = openPage();
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("automaticSection")), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("manualSection")), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("emptyLabel")), nullptr);

    // The first page is left before the Drive changes, so the lookups below concern a page that
    // saw only the trashed folder.
    shell.navigator().back();
    // Trashing the folder, not the file in it, must be enough to make the listing come up empty.
    fx.google.file(fx.google.backupFolder().value()).trashed = true;
    page = openPage();
    const QLabel* empty = page->findChild<QLabel*>(QStringLiteral("emptyLabel"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "No hay backups almacenados en Google Drive");
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("manualSection")), nullptr);
}

TEST_F(BackupsPageTest, ARefusedSignInShowsNoBackupsAndAFailedListingSaysSo) {
    putBackups({QStringLiteral("manual_2024-03-02_10-00-00.db")});
    fx.google.setConsent(FakeGoogle::Consent::refuse);
    BackupsPage* page = openPage();
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("emptyLabel")), nullptr);
    // Declining to sign in is the user's choice and not an error, so no notice appears; the failed
    // listing below must raise one.
    EXPECT_FALSE(shell.notices().isShowing());

    fx.google.setConsent(FakeGoogle::Consent::grant);
    // Armed after the consent is granted again, so that the reload gets past the sign-in and fails
    // at the listing itself.
    fx.google.failNext(Endpoint::list, 500);
    QTest::keyClick(page, Qt::Key_F5);
    waitUntilLoaded(page);
    ASSERT_TRUE_SOON(shell.notices().isShowing());
    EXPECT_EQ(shell.notices().text(), "Error al cargar backups");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_NE(page->findChild<QLabel*>(QStringLiteral("emptyLabel")), nullptr);
}

// Holding the upload freezes the page in its busy state, so the disabled buttons can be checked
// without racing the operation.
TEST_F(BackupsPageTest, AManualBackupKeepsEveryButtonDisabledUntilItIsMadeThenListsIt) {
    makeLiveFile();
    putBackups(
        {QStringLiteral("auto_2024-03-01_09-00-00.db"), QStringLiteral("manual_2024-03-02_10-00-00.db")});
    BackupsPage* page = openPage();
    auto* manualButton = page->findChild<QPushButton*>(QStringLiteral("manualBackupButton"));

    fx.google.holdNext(Endpoint::upload);
    click(manualButton);
    ASSERT_TRUE_SOON(fx.google.isHolding());
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("busyLayer"))->isVisible());
    EXPECT_FALSE(manualButton->isEnabled());
    const auto rowButtons = page->findChildren<QToolButton*>();
    // Without any row buttons the loop below would pass without checking anything.
    ASSERT_FALSE(rowButtons.isEmpty());
    for (const QToolButton* button : rowButtons) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    // This button is looked up through the shell instead of the page, and has to be disabled along
    // with the others.
    EXPECT_FALSE(shell.find<QToolButton>(QStringLiteral("refreshButton"))->isEnabled());

    fx.google.release();
    ASSERT_EQ_SOON(shell.notices().text(), "Backup manual creado exitosamente");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::success);
    // Two backups were planted and one was made. The list is waited for separately, as the notice
    // may appear before the new listing has arrived.
    ASSERT_EQ_SOON(texts(page, QStringLiteral("backupNameLabel")).size(), 3);
    EXPECT_TRUE(
        texts(page->findChild<QWidget*>(QStringLiteral("manualSection")), QStringLiteral("backupNameLabel"))
            .first()
            .startsWith("manual_"));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("busyLayer"))->isVisible());
    EXPECT_TRUE(manualButton->isEnabled());
}

// The cases run in order and build on each other: the first needs the live file to be absent, the
// second creates it, and the later ones rely on it still being there. Reordering them changes
// which failure is met.
TEST_F(BackupsPageTest, AManualBackupThatCannotBeMadeSaysWhy) {
    BackupsPage* page = openPage();
    auto* manualButton = page->findChild<QPushButton*>(QStringLiteral("manualBackupButton"));
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* notice;
    };
    const Case cases[] = {
        {"no local database yet", [] {}, "No hay base de datos local para respaldar"},
        {"sign-in refused",
         [this] {
             makeLiveFile();
             fx.google.setConsent(FakeGoogle::Consent::refuse);
             // A new page signs in afresh: its own service has no account yet.
         },
         "Error al crear backup. Verifica tu sesión de Google."},
        {"the Drive refuses the upload",
         [this] {
             fx.google.setConsent(FakeGoogle::Consent::grant);
             fx.google.failNext(Endpoint::upload, 403);
         },
         "Error al crear backup. Verifica tu sesión de Google."},
        {"Google's service fails", [this] { fx.google.failNext(Endpoint::upload, 500); },
         "Error al crear backup: el servicio de Google Drive falló o no responde. Intenta más tarde."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        // Goes back and opens a new page with the refusal already in force. Both pointers are
        // replaced, because the old page and its button are no longer the ones in use.
        if (std::string_view(c.name) == "sign-in refused") {
            shell.navigator().back();
            page = openPage();
            manualButton = page->findChild<QPushButton*>(QStringLiteral("manualBackupButton"));
        }
        click(manualButton);
        ASSERT_EQ_SOON(shell.notices().text(), QString::fromUtf8(c.notice));
        EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
        // The button is enabled again only when the operation is over, so the next case does not
        // click during the previous one.
        ASSERT_TRUE_SOON(manualButton->isEnabled());
    }
    // No failed attempt may leave a file behind. This test plants no backup, so the folder looked
    // into was made by the page's own work.
    EXPECT_TRUE(fx.google.filesIn(fx.google.backupFolder().value()).empty());
}

TEST_F(BackupsPageTest, DeletingAsksFirstAndCancellingChangesNothing) {
    const QStringList ids = putBackups({QStringLiteral("manual_2024-03-02_10-00-00.db")});
    BackupsPage* page = openPage();

    click(page->findChild<QToolButton*>(QStringLiteral("deleteButton")));
    ConfirmDialog* asked = dialog(page);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->findChild<QLabel*>(QStringLiteral("dialogTitleLabel"))->text(), "Eliminar backup");
    EXPECT_EQ(asked->findChild<QLabel*>(QStringLiteral("dialogTextLabel"))->text(),
              "¿Eliminar permanentemente \"manual_2024-03-02_10-00-00.db\"?");
    EXPECT_EQ(asked->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), "Eliminar");
    // The question alone must not put the page into its busy state; that belongs to the work after
    // confirming.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("busyLayer"))->isVisible());
    click(asked->findChild<QPushButton*>(QStringLiteral("cancelButton")));
    ASSERT_TRUE_SOON(page->findChild<ConfirmDialog*>() == nullptr);

    EXPECT_TRUE(fx.google.exists(ids[0]));
    // Stronger than finding the file still there: no request at all was sent to the file's
    // address.
    EXPECT_TRUE(fx.google.requestsTo(QStringLiteral("/drive/v3/files/") + ids[0]).empty());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("busyLayer"))->isVisible());
    EXPECT_FALSE(shell.notices().isShowing());
}

TEST_F(BackupsPageTest, DeletingABackupSaysSoAndListsTheDriveAgain) {
    const QStringList ids = putBackups({QStringLiteral("manual_a.db"), QStringLiteral("manual_b.db")});
    BackupsPage* page = openPage();

    click(page->findChildren<QToolButton*>(QStringLiteral("deleteButton")).first()); // the newest: manual_b
    click(dialog(page)->findChild<QPushButton*>(QStringLiteral("confirmButton")));
    ASSERT_EQ_SOON(shell.notices().text(), "Backup eliminado");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::success);
    EXPECT_FALSE(fx.google.exists(ids[1]));
    // Waits for the row to go, since the notice and the new listing need not arrive together.
    ASSERT_EQ_SOON(texts(page, QStringLiteral("backupNameLabel")), QStringList{"manual_a.db"});

    // The failed request prints to the console; capturing keeps that out of the test output. The
    // captured text is fetched below only to end the capture.
    testing::internal::CaptureStdout();
    fx.google.failNext(Endpoint::remove, 500);
    click(page->findChild<QToolButton*>(QStringLiteral("deleteButton")));
    click(dialog(page)->findChild<QPushButton*>(QStringLiteral("confirmButton")));
    ASSERT_EQ_SOON(shell.notices().text(), "Error al eliminar backup");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    EXPECT_TRUE(fx.google.exists(ids[0]));
    // The failed deletion must leave the row usable, so its button comes back enabled.
    ASSERT_TRUE_SOON(page->findChild<QToolButton*>(QStringLiteral("deleteButton"))->isEnabled());
}

// The page is destroyed while its upload is held, so the operation's continuation has no page to
// return to. The upload must still be completed, but silently.
TEST_F(BackupsPageTest, AnOperationFinishedAfterThePageClosedShowsNothing) {
    makeLiveFile();
    openPage();
    fx.google.holdNext(Endpoint::upload);
    click(shell.find<QPushButton>(QStringLiteral("manualBackupButton")));
    ASSERT_TRUE_SOON(fx.google.isHolding());
    shell.navigator().back();
    // Waits until the page is really gone, not just off the top, before the upload is allowed to
    // go on.
    ASSERT_TRUE_SOON(shell.window->findChild<BackupsPage*>() == nullptr);

    fx.google.release();
    ASSERT_EQ_SOON(fx.google.filesIn(fx.google.backupFolder().value()).size(),
                   std::size_t{1}); // the work is done
    // That nothing appears cannot be waited for, so a fixed time is given in which a stray notice
    // would show.
    QTest::qWait(200);
    EXPECT_FALSE(shell.notices().isShowing());
}

TEST_F(BackupsPageTest, RestoringAsksFirstAndCancellingChangesNothing) {
    // The bytes are taken after the connection is closed and compared at the end, so any write to
    // the live file would be noticed.
    const QByteArray before = makeLiveStore();
    const QString id = putBackup(QStringLiteral("auto_2024-03-01_09-00-00.db"), storeWith({"Cuentos"}));
    BackupsPage* page = openPage();

    click(page->findChild<QToolButton*>(QStringLiteral("restoreButton")));
    ConfirmDialog* asked = dialog(page);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->findChild<QLabel*>(QStringLiteral("dialogTitleLabel"))->text(), "Restaurar backup");
    EXPECT_EQ(asked->findChild<QLabel*>(QStringLiteral("dialogTextLabel"))->text(),
              "Esto reemplazará todos los datos actuales con los de \"auto_2024-03-01_09-00-00.db\". "
              "¿Continuar?");
    EXPECT_EQ(asked->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(), "Restaurar");
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("busyLayer"))->isVisible());
    // Cancels with Escape, where the deletion test uses the cancel button, so both ways out of the
    // dialog are exercised.
    QTest::keyClick(asked, Qt::Key_Escape);
    ASSERT_TRUE_SOON(page->findChild<ConfirmDialog*>() == nullptr);

    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("busyLayer"))->isVisible());
    EXPECT_FALSE(shell.notices().isShowing());
    EXPECT_EQ(contents(liveFile()), before);
    // The backup must not be downloaded before the user agrees, so no request for it may have been
    // sent.
    EXPECT_TRUE(fx.google.requestsTo(QStringLiteral("/drive/v3/files/") + id).empty());
}

TEST_F(BackupsPageTest, ARestoreReplacesTheLiveFileAndTheOpenCategoriesPageShowsIt) {
    makeLiveStore();
    const QByteArray restored = storeWith({"Cuentos", "Poesía"});
    putBackup(QStringLiteral("manual_2024-03-02_10-00-00.db"), restored);
    // Opened before the restore, so this page has already read the old file and sits beneath the
    // backups page while the file is replaced.
    openCategoriesPage();
    ASSERT_EQ_SOON(categoriesShown(), QStringList{"Novela"});

    BackupsPage* page = openPage();
    restore(page, QStringLiteral("manual_2024-03-02_10-00-00.db"));
    ASSERT_EQ_SOON(shell.notices().text(), "Backup restaurado exitosamente");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::success);
    EXPECT_EQ(contents(liveFile()), restored);
    // The download goes to this neighbouring file first; none of it may remain once the live file
    // has been replaced.
    EXPECT_FALSE(QFile::exists(liveFile() + QStringLiteral(".restore_tmp")));
    ASSERT_TRUE_SOON(isIdle(page));

    // Returns to the page opened earlier, without building a new one, so the new names prove that
    // it read the store again.
    shell.navigator().back();
    EXPECT_TRUE(qobject_cast<CategoriesPage*>(shell.current()) != nullptr);
    ASSERT_EQ_SOON(categoriesShown(), (QStringList{"Cuentos", "Poesía"}));
}

// Bad contents and failing transfers share one table, because the outcome must be the same for
// all: one notice, an unchanged live file and no temporary copy.
TEST_F(BackupsPageTest, ADownloadThatFailsOrIsNoSoundStoreLeavesTheLiveFileAsItWas) {
    const QByteArray before = makeLiveStore();
    const QByteArray sound = storeWith({"Cuentos"});

    // A store of several pages whose third page is overwritten.
    std::vector<std::string> many;
    // Each name is at least 80 bytes long, so 300 of them exceed 24000 bytes, well over the four
    // pages of 4096 that the check below asks for.
    for (int n = 0; n < 300; ++n) {
        many.push_back("Categoría número " + std::to_string(n) + std::string(60, 'x'));
    }
    QByteArray corrupt = storeWith(many);
    ASSERT_GT(corrupt.size(), 4 * 4096);
    // Overwrites bytes 8192 to 12287. The first page, with the SQLite header, stays intact, so the
    // file still looks like a database and only a look at its content can reject it.
    corrupt.replace(2 * 4096, 4096, QByteArray(4096, '\x5a'));

    const QTemporaryDir elsewhere;
    const QString otherPath = elsewhere.filePath(QStringLiteral("other.db"));
    {
        // The inner scope closes the connection before the file's bytes are read for the table of
        // cases.
        SQLite::Database other(otherPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE categorias (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)");
    }

    struct Case {
        const char* name;
        QByteArray content;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"not a database", QByteArray(8192, 'n'),
         [] {
         }},
        {"a corrupt database", corrupt,
         [] {
         }},
        {"a database without the store's tables", contents(otherPath),
         [] {
         }},
        {"a download cut off half-way", sound,
         [&] {
             // Half the length of a sound store is sent, so the backup itself is good and only the
             // transfer is at fault.
             fx.google.cutNextDownloadAfter(sound.size() / 2);
         }},
        {"the Drive answers 404", sound,
         [&] {
             fx.google.failNext(Endpoint::download, 404);
         }},
        {"the Drive answers 500", sound,
         [&] {
             fx.google.failNext(Endpoint::download, 500);
         }},
        // The downloaded copy goes to a disk with no room left.
        {"a full disk", sound,
         [&] {
             // The temporary copy's path becomes a link to /dev/full, a Linux device on which
             // every write fails for lack of space.
             ASSERT_TRUE(
                 QFile::link(QStringLiteral("/dev/full"), liveFile() + QStringLiteral(".restore_tmp")));
         }},
    };
    // Each backup is named after its case, which is how restore finds its row. All are planted
    // before the page opens, so one listing serves the whole loop.
    for (const Case& c : cases) {
        putBackup(QString::fromLatin1(c.name), c.content);
    }
    BackupsPage* page = openPage();
    testing::internal::CaptureStdout(); // the console lines of the failed downloads
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        // All cases expect the same text, so the notice is reset first; otherwise the wait would
        // be satisfied by the previous case's notice.
        shell.notices().show(QStringLiteral("-"));
        restore(page, QString::fromLatin1(c.name));
        ASSERT_EQ_SOON(shell.notices().text(), "Error al descargar backup");
        EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
        // The page must be idle before the next case, since its buttons are disabled while it
        // works and click insists on an enabled one.
        ASSERT_TRUE_SOON(isIdle(page));
        EXPECT_EQ(contents(liveFile()), before);
        EXPECT_FALSE(QFile::exists(liveFile() + QStringLiteral(".restore_tmp")));
    }
    testing::internal::GetCapturedStdout();

    // Opened only after all the failures, to show that the store can still be opened and read,
    // beyond having the same bytes.
    openCategoriesPage();
    ASSERT_EQ_SOON(categoriesShown(), QStringList{"Novela"});
}

// Here the download is good and the step after it fails, so the notice differs from that of a
// failed download and tells the user that the current data is kept.
TEST_F(BackupsPageTest, ALiveFileThatCannotBeReplacedIsKeptAndItsServicesReadItAgain) {
    const QByteArray before = makeLiveStore();
    putBackup(QStringLiteral("manual_2024-03-02_10-00-00.db"), storeWith({"Cuentos"}));
    // Something that cannot be removed stands where the old file's shared-memory index would (SQLite
    // itself ignores it while the file keeps its rollback journal).
    ASSERT_TRUE(QDir(shell.folder.path()).mkpath(QStringLiteral("brenlo_local_inventory.db-shm/inside")));

    BackupsPage* page = openPage();
    restore(page, QStringLiteral("manual_2024-03-02_10-00-00.db"));
    ASSERT_EQ_SOON(shell.notices().text(),
                   "No se pudo reemplazar la base de datos local; se mantienen los datos actuales");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::failure);
    ASSERT_TRUE_SOON(isIdle(page));
    EXPECT_EQ(contents(liveFile()), before);
    // The sound copy that was downloaded must be removed too, although it was never put to use.
    EXPECT_FALSE(QFile::exists(liveFile() + QStringLiteral(".restore_tmp")));

    // Both services were held off the file and created by the restore; they read it once released.
    openCategoriesPage();
    ASSERT_EQ_SOON(categoriesShown(), QStringList{"Novela"});
}

TEST_F(BackupsPageTest, ARestoreWhosePageClosesDuringTheDownloadStopsThereAndLeavesNoCopy) {
    const QByteArray before = makeLiveStore();
    putBackup(QStringLiteral("manual_2024-03-02_10-00-00.db"), storeWith({"Cuentos"}));
    BackupsPage* page = openPage();
    // Held before the restore starts, so the page can be closed at a known point: the download has
    // begun and not finished.
    fx.google.holdNext(Endpoint::download);
    restore(page, QStringLiteral("manual_2024-03-02_10-00-00.db"));
    ASSERT_TRUE_SOON(fx.google.isHolding());
    const QString copy = liveFile() + QStringLiteral(".restore_tmp");
    // Shows that the temporary file is already there when the page closes; otherwise its absence
    // later would prove nothing.
    EXPECT_TRUE(QFile::exists(copy));
    shell.navigator().back();
    ASSERT_TRUE_SOON(shell.window->findChild<BackupsPage*>() == nullptr);

    fx.google.release();
    // The copy goes away only after the download is let go, so its removal is waited for.
    ASSERT_TRUE_SOON(!QFile::exists(copy));
    // Leaves time for a replacement that should not happen, before the live file and the notices
    // are checked.
    QTest::qWait(100);
    EXPECT_EQ(contents(liveFile()), before);
    EXPECT_FALSE(shell.notices().isShowing());
}

TEST_F(BackupsPageTest, F5ListsAgainWhateverHasTheFocus) {
    putBackups({QStringLiteral("manual_2024-03-02_10-00-00.db")});
    BackupsPage* page = openPage();
    auto* manualButton = page->findChild<QPushButton*>(QStringLiteral("manualBackupButton"));
    manualButton->setFocus();
    ASSERT_TRUE_SOON(manualButton->hasFocus());
    // Opening the page has already sent requests, so the number is noted and only a rise above it
    // counts as a new listing.
    const std::size_t listed = fx.google.requests().size();
    // The key goes to the focused button and not to the page, so the shortcut has to work from a
    // child widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE_SOON(fx.google.requests().size() > listed);
    waitUntilLoaded(page);
}

// Walks through the account line's states in turn: not connected, connected, without a client, and
// not connected again once a client is saved.
TEST_F(BackupsPageTest, TheGoogleAccountLineConnectsShowsTheEmailAndTakesAClient) {
    BackupsPage* page = openPage();
    auto* status = page->findChild<QLabel*>(QStringLiteral("googleAccountStatusLabel"));
    ASSERT_NE(status, nullptr);
    ASSERT_EQ_SOON(status->text(), QStringLiteral("Sin conectar."));
    click(page->findChild<QPushButton*>(QStringLiteral("connectAccountButton")));
    ASSERT_EQ_SOON(status->text(), QStringLiteral("Conectada: almacen.rosita@gmail.com"));
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("disconnectAccountButton"))->isVisible());

    // Without a client, the line asks for one and keeps what is typed.
    GoogleSettings::writeClient(fx.preferences, QString(), QString());
    // The preferences were changed behind the open page, so a new page is opened to read them, and
    // the label is looked up again because the old one belongs to the page just left.
    shell.navigator().back();
    page = openPage();
    status = page->findChild<QLabel*>(QStringLiteral("googleAccountStatusLabel"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Sin configurar.")));
    auto* clientId = page->findChild<QLineEdit*>(QStringLiteral("clientIdField"));
    ASSERT_NE(clientId, nullptr);
    EXPECT_TRUE(clientId->isVisible());
    QTest::keyClicks(clientId, QString::fromLatin1(FakeGoogle::clientId));
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("clientSecretField")),
                     QString::fromLatin1(FakeGoogle::clientSecret));
    click(page->findChild<QPushButton*>(QStringLiteral("saveClientButton")));
    ASSERT_EQ_SOON(status->text(), QStringLiteral("Sin conectar."));
    // Reads the preferences back, so the client must really have been stored and not just shown in
    // the status line.
    EXPECT_EQ(GoogleSettings::read(fx.preferences).clientId, QString::fromLatin1(FakeGoogle::clientId));
    waitUntilLoaded(page);
}

} // namespace
