/*
 * Runs the automatic backup against the fixture's Google service and judges it by the files that
 * land in the backup folder. One test goes through the timed start; the other awaits
 * runAutomaticBackup directly, with one precondition broken at a time.
 */
#include "app/automatic_backup.h"
#include "services/backup_setup.h"
#include "support/finish_task.h"
#include "support/google_fixture.h"
#include "support/soon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace {

class AutomaticBackupTest : public ::testing::Test {
protected:
    void makeLiveFile() {
        SQLite::Database db(QDir(fx.databasesFolder()).filePath("brenlo_local_inventory.db").toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE categorias (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)");
    }
    // A missing folder counts as zero files, so the checks for "no backup" hold before any folder
    // has been made.
    std::size_t automaticBackups() const {
        const auto folder = fx.google.backupFolder();
        return folder ? fx.google.filesIn(*folder).size() : 0;
    }

    GoogleFixture fx;
};

TEST_F(AutomaticBackupTest, RunsFiveSecondsAfterStartUp) {
    makeLiveFile();
    QElapsedTimer clock;
    clock.start();
    scheduleAutomaticBackup(fx.backupSetup());

    QTest::qWait(4500);
    EXPECT_EQ(automaticBackups(), 0u);
    ASSERT_EQ_SOON(automaticBackups(), std::size_t{1});
    // The clock started before the backup was scheduled, so the time it shows can only be longer
    // than the delay itself, never shorter.
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_TRUE(fx.google.filesIn(fx.google.backupFolder().value())[0].name.startsWith("auto_"));
    // Then it lists the folder for its clean-up, and is done once that answer is in.
    ASSERT_EQ_SOON(fx.google.requestsTo(QStringLiteral("/drive/v3/files")).size(), std::size_t{4});
    // Gives the run time to take in that last answer before the fixture is destroyed.
    QTest::qWait(1000);
}

TEST_F(AutomaticBackupTest, EveryFailureIsDroppedWithoutAWord) {
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    // The cases share one fixture and run in order. The database file made by the second is still
    // there for the third, which removes the bad "last_auto_backup" value so that the empty client
    // id is what stops the run.
    const Case cases[] = {
        {"no local database file",
         [] {
         }},
        {"a stored time that is not a number",
         [this] {
             makeLiveFile();
             const auto settings = fx.preferences.open();
             settings->setValue(QStringLiteral("last_auto_backup"), QStringLiteral("soon"));
             settings->sync();
         }},
        {"no client id",
         [this] {
             const auto settings = fx.preferences.open();
             settings->remove(QStringLiteral("last_auto_backup"));
             settings->setValue(QStringLiteral("google/client_id"), QString());
             settings->sync();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(finish(runAutomaticBackup(fx.backupSetup())));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(automaticBackups(), 0u);
    }
    // Counted over all three cases: none of them may send the user to a sign-in page.
    EXPECT_EQ(fx.browser.pagesOpened(), 0);
}

} // namespace
