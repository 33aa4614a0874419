/*
 * Drives the backup service against a fake Google server and checks what ends up on the fake
 * Drive, in the databases folder and in the preferences. Each BackupServiceTest case starts with a
 * new fixture and service, plants a database file, a stored time or a failure, runs the service's
 * coroutine to its end with finish, and then reads those three places. The preference
 * last_auto_backup links one automatic check to the next: it decides whether a backup is due, and
 * it may move only when a backup succeeded. Two tests without a fixture pin the due rule and the
 * timestamp format.
 */
#include "services/backup_service.h"
#include "services/backup_setup.h"
#include "support/finish_task.h"
#include "support/google_fixture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace {

using Endpoint = FakeGoogle::Endpoint;
// Stored times are milliseconds since the epoch, so offsets are in milliseconds too. The 64-bit
// type matters: 30 days are 2,592,000,000 ms, more than a 32-bit int can hold.
constexpr qint64 dayMs = 86'400'000;
constexpr qint64 hourMs = 3'600'000;

// A file that cannot be opened and an empty file both give an empty array, so a caller that must
// tell them apart has to check for existence as well.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BackupServiceTest : public ::testing::Test {
protected:
    // The live file: a small SQLite database with one category.
    void makeLiveFile() {
        // The connection closes when db goes out of scope, so the table and its row are in the
        // file before a caller reads its bytes or starts a backup.
        SQLite::Database db(service->liveFilePath().toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE categorias (id INTEGER PRIMARY KEY AUTOINCREMENT, data TEXT NOT NULL)");
        db.exec(R"(INSERT INTO categorias (data) VALUES ('{"name":"Novela"}'))");
    }

    // A missing key gives nullopt and a stored 0 gives 0, so "never backed up" stays distinct from
    // "backed up at the epoch".
    std::optional<qint64> storedLastAutoBackup() const {
        const QVariant stored = fx.preferences.open()->value(QStringLiteral("last_auto_backup"));
        return stored.isValid() ? std::optional<qint64>(stored.toLongLong()) : std::nullopt;
    }
    void storeLastAutoBackup(qint64 milliseconds) {
        const auto settings = fx.preferences.open();
        settings->setValue(QStringLiteral("last_auto_backup"), milliseconds);
        // Writes the value out now, so that another settings object on the same preferences reads
        // it.
        settings->sync();
    }

    // Until a backup folder exists there is nothing to ask filesIn about, and the answer is an
    // empty list.
    std::vector<FakeGoogle::File> backups() const {
        const auto folder = fx.google.backupFolder();
        return folder ? fx.google.filesIn(*folder) : std::vector<FakeGoogle::File>{};
    }

    // Members are built in the order of declaration: the service comes from the fixture, so fx
    // must stand first, and it is then also destroyed last.
    GoogleFixture fx;
    std::unique_ptr<BackupService> service = fx.backupSetup().newService();
};

// The rule gets both times as arguments, so its edge can be checked to the millisecond. A gap of
// 604,799,999 ms is not due and one of 604,800,000 ms is; a last time in the future gives a
// negative gap and is not due either.
TEST(AutomaticBackupSchedule, IsDueWithNoPreviousBackupOrSevenWholeDaysAfterIt) {
    const qint64 now = 1'710'000'000'000;
    struct Case {
        const char* name;
        std::optional<qint64> last;
        bool due;
    };
    const Case cases[] = {
        {"never made", std::nullopt, true},
        {"6 days 23 hours ago", now - 7 * dayMs + hourMs, false},
        {"7 days less a millisecond ago", now - 7 * dayMs + 1, false},
        {"exactly 7 days ago", now - 7 * dayMs, true},
        {"a month ago", now - 30 * dayMs, true},
        {"in the future (clock set back)", now + 10 * dayMs, false},
        {"just now", now, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isAutoBackupDue(c.last, now), c.due);
    }
}

// With fixed widths and the largest unit first, the timestamps of four-digit years sort as text in
// the order of time.
TEST(BackupNames, TimeStampPartsArePaddedToTwoDigitsAndTheYearIsPlain) {
    EXPECT_EQ(backupTimestamp(QDateTime(QDate(2024, 1, 1), QTime(9, 4, 5))), "2024-01-01_09-04-05");
    EXPECT_EQ(backupTimestamp(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))), "2024-03-07_09-05-01");
    EXPECT_EQ(backupTimestamp(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))), "2023-12-31_23-59-59");
    EXPECT_EQ(backupTimestamp(QDateTime(QDate(2025, 10, 15), QTime(0, 0, 0))), "2025-10-15_00-00-00");
    // Two digits are a minimum and not a limit: 7 gains a zero, while 123 keeps its three digits.
    EXPECT_EQ(zeroPadded(0), "00");
    EXPECT_EQ(zeroPadded(7), "07");
    EXPECT_EQ(zeroPadded(12), "12");
    EXPECT_EQ(zeroPadded(123), "123");
}

TEST_F(BackupServiceTest, TheFirstAutomaticCheckUploadsTheFileAndStoresTheTimeTakenBeforeIt) {
    makeLiveFile();
    // The two clock readings bracket the call, so the stored time can be checked as a range
    // without a settable clock.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    EXPECT_TRUE(finish(service->checkAndRunAutoBackup()));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const auto uploaded = backups();
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^auto_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.db$"))
                    .match(uploaded[0].name)
                    .hasMatch())
        << uploaded[0].name.toStdString();
    // Nothing writes to the live file after makeLiveFile in this test, so its present bytes are
    // also the ones the backup took.
    EXPECT_EQ(uploaded[0].content, contentOf(service->liveFilePath()));
    const auto stored = storedLastAutoBackup();
    ASSERT_TRUE(stored.has_value());
    EXPECT_GE(*stored, before);
    EXPECT_LE(*stored, after);
}

// The cases share one service and one fake Drive, and each overwrites the stored time before its
// check. Only the last one uploads, which is why a single backup is counted at the end.
TEST_F(BackupServiceTest, TheAutomaticCheckFollowsTheStoredTime) {
    makeLiveFile();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    struct Case {
        const char* name;
        qint64 last;
        bool uploads;
    };
    const Case cases[] = {
        {"6 days 23 hours ago", now - 7 * dayMs + hourMs, false},
        {"in the future", now + dayMs, false},
        {"7 days ago", now - 7 * dayMs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeLastAutoBackup(c.last);
        // Comparing the count before and after works whatever the request log already holds.
        const std::size_t requestsBefore = fx.google.requests().size();
        EXPECT_EQ(finish(service->checkAndRunAutoBackup()), c.uploads);
        if (c.uploads) {
            // The stored time has to move from now - 604,800,000 to now or later.
            EXPECT_GE(*storedLastAutoBackup(), now);
        } else {
            EXPECT_EQ(fx.google.requests().size(), requestsBefore); // not even a sign-in
            EXPECT_EQ(storedLastAutoBackup(), c.last);
        }
    }
    EXPECT_EQ(backups().size(), 1u);
}

// The cases run in order and build on each other: the first finds no file, the second creates it
// but refuses consent, the third grants consent and fails the upload. After each one the key must
// still be absent, because a stored time would put the next attempt off by seven days.
TEST_F(BackupServiceTest, AnAutomaticCheckThatCannotBackUpStoresNothingSoTheNextStartTriesAgain) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* failure; // nothing: it answers false
    };
    const Case cases[] = {
        {"no local database file", [] {}, "Local database file not found."},
        {"sign-in refused",
         [this] {
             makeLiveFile();
             fx.google.setConsent(FakeGoogle::Consent::refuse);
         },
         nullptr},
        {"upload failed",
         [this] {
             // Undoes the refusal of the case before. With it still in force the check would end
             // at the sign-in, and the planted upload failure would not be reached.
             fx.google.setConsent(FakeGoogle::Consent::grant);
             fx.google.failNext(Endpoint::upload, 500);
         },
         "Drive files.create failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        if (c.failure != nullptr) {
            try {
                finish(service->checkAndRunAutoBackup());
                // Reached only when the call returned normally. ADD_FAILURE records that and lets
                // the remaining cases run.
                ADD_FAILURE() << "no failure";
            } catch (const std::exception& error) {
                // rfind starting at position 0 can match only at index 0, so this tests for a
                // prefix and leaves the rest of the message free.
                EXPECT_EQ(std::string(error.what()).rfind(c.failure, 0), 0u) << error.what();
            }
        } else {
            EXPECT_FALSE(finish(service->checkAndRunAutoBackup()));
        }
        EXPECT_FALSE(storedLastAutoBackup().has_value());
        EXPECT_TRUE(backups().empty());
    }
}

// The check must throw and not treat the text as a missing or zero time, since either of those
// would be due. The empty request log shows that it stops before any sign-in.
TEST_F(BackupServiceTest, AStoredTimeThatIsNotAnIntegerFailsTheCheck) {
    makeLiveFile();
    const auto settings = fx.preferences.open();
    settings->setValue(QStringLiteral("last_auto_backup"), QStringLiteral("yesterday"));
    settings->sync();
    EXPECT_THROW(finish(service->checkAndRunAutoBackup()), std::runtime_error);
    EXPECT_TRUE(fx.google.requests().empty());
}

// Each case adds one automatic backup to the planted ones: 5 become 6 and one goes, 7 become 8 and
// three go, 4 become 5 and none goes. Manual backups, one older and one newer than the planted
// ones, must survive the pruning.
TEST_F(BackupServiceTest, AfterAnAutomaticBackupOnlyTheFiveNewestAutomaticOnesRemain) {
    makeLiveFile();
    struct Case {
        const char* name;
        int earlierAutomatic;
        int deleted;
    };
    const Case cases[] = {{"six in all", 5, 1}, {"eight in all", 7, 3}, {"five in all", 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (const auto earlier = fx.google.backupFolder()) {
            fx.google.file(*earlier).trashed = true; // each case starts on a folder of its own
        }
        // Zero is the epoch, far more than seven days back, so the check is due even though the
        // case before stored a fresh time.
        storeLastAutoBackup(0);
        finish(service->listBackups()); // makes the folder
        const QString folder = fx.google.backupFolder().value();
        const QString manualBefore =
            fx.google.addFile(QStringLiteral("manual_2024-01-01_00-00-00.db"), folder, "m");
        QStringList automatic; // oldest first
        for (int i = 0; i < c.earlierAutomatic; ++i) {
            // Put there by hand, but named as an automatic one: it counts as one.
            const QString name = i == 0 ? QStringLiteral("auto_copied by hand.db")
                                        : QStringLiteral("auto_2024-02-%1_00-00-00.db").arg(zeroPadded(i));
            automatic << fx.google.addFile(name, folder, "a");
        }
        const QString manualAfter =
            fx.google.addFile(QStringLiteral("manual_2024-03-01_00-00-00.db"), folder, "m");

        EXPECT_TRUE(finish(service->checkAndRunAutoBackup()));

        // The list is in order of adding, so the lowest indexes are the oldest. With 7 planted and
        // 3 deleted, 0 to 2 are gone and 3 to 6 remain, which makes five together with the new
        // upload.
        for (int i = 0; i < c.earlierAutomatic; ++i) {
            EXPECT_EQ(fx.google.exists(automatic[i]), i >= c.deleted) << "automatic backup " << i;
        }
        EXPECT_TRUE(fx.google.exists(manualBefore));
        EXPECT_TRUE(fx.google.exists(manualAfter));
        const BackupLists lists = finish(service->listBackups());
        EXPECT_EQ(lists.automatic.size(), std::min<std::size_t>(5, c.earlierAutomatic + 1));
        EXPECT_EQ(lists.manual.size(), 2u);
    }
}

// The prefix auto_ is matched with its case: Auto_2024.db counts as manual, and so does a name
// with neither prefix. Within each list the newest comes first, here the reverse of the order of
// adding.
TEST_F(BackupServiceTest, ListsAutomaticAndManualBackupsApartByName) {
    // Listing makes the folder, so that backupFolder has a value below.
    finish(service->listBackups());
    const QString folder = fx.google.backupFolder().value();
    fx.google.addFile(QStringLiteral("manual_2024-03-07_09-05-01.db"), folder, "1");
    fx.google.addFile(QStringLiteral("auto_2024-03-07_10-00-00.db"), folder, "22");
    fx.google.addFile(QStringLiteral("Copia de seguridad.db"), folder, "333");
    fx.google.addFile(QStringLiteral("Auto_2024.db"), folder, "4444");
    fx.google.addFile(QStringLiteral("auto_2024-03-07_11-00-00.db"), folder, "55555");

    const BackupLists lists = finish(service->listBackups());
    ASSERT_EQ(lists.automatic.size(), 2u);
    EXPECT_EQ(lists.automatic[0].name, "auto_2024-03-07_11-00-00.db");
    EXPECT_EQ(lists.automatic[0].size, 5);
    EXPECT_TRUE(lists.automatic[0].isAuto);
    EXPECT_EQ(lists.automatic[1].name, "auto_2024-03-07_10-00-00.db");
    ASSERT_EQ(lists.manual.size(), 3u);
    EXPECT_EQ(lists.manual[0].name, "Auto_2024.db");
    EXPECT_EQ(lists.manual[1].name, "Copia de seguridad.db");
    EXPECT_EQ(lists.manual[2].name, "manual_2024-03-07_09-05-01.db");
    EXPECT_FALSE(lists.manual[0].isAuto);
    EXPECT_TRUE(lists.manual[2].createdTime.has_value());
}

TEST_F(BackupServiceTest, AManualBackupSendsTheFileAsItWasWhenAskedAndLeavesNoCopyBehind) {
    makeLiveFile();
    const QByteArray asked = contentOf(service->liveFilePath());

    // A QCoro task starts running at the call, so the service can take its copy of the file before
    // this line returns. The rest of the work goes on later, while finish waits for it.
    QCoro::Task<std::optional<QString>> backup = service->createManualBackup();
    {
        // The store goes on changing while the backup travels.
        SQLite::Database db(service->liveFilePath().toStdString(), SQLite::OPEN_READWRITE);
        db.exec(R"(INSERT INTO categorias (data) VALUES ('{"name":"Poesía"}'))");
    }
    // Had the insert left the bytes unchanged, the comparison of the upload with asked would prove
    // nothing.
    ASSERT_NE(contentOf(service->liveFilePath()), asked);
    const std::optional<QString> id = finish(std::move(backup));

    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(fx.google.file(*id).name.startsWith(QStringLiteral("manual_")));
    EXPECT_EQ(fx.google.file(*id).content, asked);
    // The trailing star also catches companion files whose names go on after .snapshot.
    EXPECT_EQ(QDir(fx.databasesFolder()).entryList({QStringLiteral("*.snapshot*")}, QDir::Files),
              QStringList{});
}

// A caller has two outcomes to handle besides success: a missing file throws, while a refused
// sign-in gives an empty optional.
TEST_F(BackupServiceTest, AManualBackupWithoutTheLocalFileFailsAndWithoutSignInGivesNothing) {
    try {
        finish(service->createManualBackup());
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Local database file not found.");
    }
    makeLiveFile();
    fx.google.setConsent(FakeGoogle::Consent::refuse);
    EXPECT_FALSE(finish(service->createManualBackup()).has_value());
    EXPECT_TRUE(backups().empty());
}

TEST_F(BackupServiceTest, DownloadsABackupBesideTheLiveFileAndLeavesNothingWhenItFails) {
    makeLiveFile();
    const QString id = finish(service->createManualBackup()).value();
    const QString temp =
        QDir(fx.databasesFolder()).filePath(QStringLiteral("brenlo_local_inventory.db.restore_tmp"));

    EXPECT_EQ(finish(service->downloadBackupToTemp(id)), temp);
    EXPECT_EQ(contentOf(temp), contentOf(service->liveFilePath()));
    // Clears away the good download, so that the existence checks below see only what the failing
    // downloads leave.
    QFile::remove(temp);

    testing::internal::CaptureStdout();
    // An SQLite page has at least 512 bytes, so a cut after 100 falls inside the file and some
    // content may already have arrived.
    fx.google.cutNextDownloadAfter(100);
    EXPECT_FALSE(finish(service->downloadBackupToTemp(id)).has_value());
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(finish(service->downloadBackupToTemp(QStringLiteral("no-such-file"))).has_value());
    EXPECT_FALSE(QFile::exists(temp));
    testing::internal::GetCapturedStdout();
}

// Deleting the same id twice covers both answers: true while the file is there, and false, not an
// exception, once it is gone.
TEST_F(BackupServiceTest, DeletesABackup) {
    makeLiveFile();
    const QString id = finish(service->createManualBackup()).value();
    EXPECT_TRUE(finish(service->deleteBackup(id)));
    EXPECT_FALSE(fx.google.exists(id));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(finish(service->deleteBackup(id)));
    testing::internal::GetCapturedStdout();
}

} // namespace
