/*
 * Runs the Drive client against a fake Google server and checks the requests it sends, what it
 * reads from the answers and how it reports failures. A listing signs in when needed, finds or
 * makes the backup folder by name and asks for the files in it; uploads go into the same folder.
 * Listing and uploading throw DriveError when a request fails, downloading and deleting answer
 * false and print a message, and a listing without a successful sign-in is empty. Failures are
 * planted for one endpoint just before the call that should meet them, and the results are
 * compared with the files the fake holds.
 */
#include "services/google_drive_service.h"
#include "support/finish_task.h"
#include "support/google_fixture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

using Endpoint = FakeGoogle::Endpoint;

class GoogleDriveServiceTest : public ::testing::Test {
protected:
    // The counter gives each call its own file name, so a test can make several without
    // overwriting one. The QFile closes on return, so the content is written out before the caller
    // passes the path on.
    QString localFile(const QByteArray& content) {
        const QString path = fx.folder.filePath(QStringLiteral("local-%1.db").arg(++_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A missing id is recorded as a failure, and value_or then gives an empty string, so the
    // helper itself does not throw.
    QString upload(const QString& name, const QByteArray& content) {
        const auto id = finish(drive.uploadBackup(localFile(content), name));
        EXPECT_TRUE(id.has_value());
        return id.value_or(QString());
    }

    // Stands before drive, which is built from its settings, and is therefore destroyed after it.
    GoogleFixture fx;
    GoogleDriveService drive{fx.settings(), GoogleFixture::quickLimits()};

private:
    int _files = 0;
};

TEST_F(GoogleDriveServiceTest, TheFirstListingMakesTheFolderInTheDriveRootAndTheNextFindsIt) {
    EXPECT_TRUE(finish(drive.listBackups()).empty());
    ASSERT_EQ(fx.google.folderCount(), 1);
    const QString folder = fx.google.backupFolder().value();
    EXPECT_EQ(fx.google.file(folder).mimeType, "application/vnd.google-apps.folder");
    // No parent was named when the folder was made, and Drive puts such a folder in the root.
    EXPECT_TRUE(fx.google.file(folder).parents.isEmpty());

    upload(QStringLiteral("manual_2024-03-07_09-05-01.db"), "bytes");
    EXPECT_EQ(finish(drive.listBackups()).size(), 1u);
    // Still one folder after an upload and a second listing: both used the first one and made no
    // other.
    EXPECT_EQ(fx.google.folderCount(), 1);
    EXPECT_EQ(fx.google.filesIn(folder).size(), 1u);
}

TEST_F(GoogleDriveServiceTest, AFolderInTheTrashIsNotFoundAndANewOneIsMade) {
    const QString trashed = fx.google.addFolder(QStringLiteral("brenlovan_backups"), true);
    fx.google.addFile(QStringLiteral("auto_2024-01-01_00-00-00.db"), trashed, "old");

    EXPECT_TRUE(finish(drive.listBackups()).empty());
    // The trashed folder still counts, so 2 means that one was made beside it. The old file stays
    // out of the listing because the new folder is the one listed.
    EXPECT_EQ(fx.google.folderCount(), 2);
    EXPECT_NE(fx.google.backupFolder().value(), trashed);
}

TEST_F(GoogleDriveServiceTest, AsksTheDriveExactlyForTheFolderAndItsFiles) {
    finish(drive.listBackups());
    const QString folder = fx.google.backupFolder().value();
    const auto calls = fx.google.requestsTo(QStringLiteral("/drive/v3/files"));
    ASSERT_EQ(calls.size(), 3u); // look for the folder, make it, list it

    const QUrlQuery& lookUp = calls[0].query;
    EXPECT_EQ(calls[0].method, "GET");
    // FullyDecoded turns the percent escapes back into plain characters, so the quotes, spaces and
    // equals signs can be compared as written.
    EXPECT_EQ(
        lookUp.queryItemValue("q", QUrl::FullyDecoded),
        "name = 'brenlovan_backups' and mimeType = 'application/vnd.google-apps.folder' and trashed = false");
    EXPECT_EQ(lookUp.queryItemValue("spaces"), "drive");
    EXPECT_FALSE(lookUp.hasQueryItem("orderBy"));
    EXPECT_FALSE(lookUp.hasQueryItem("fields"));

    EXPECT_EQ(calls[1].method, "POST");

    const QUrlQuery& listing = calls[2].query;
    EXPECT_EQ(listing.queryItemValue("q", QUrl::FullyDecoded),
              "'" + folder + "' in parents and trashed = false");
    EXPECT_EQ(listing.queryItemValue("orderBy", QUrl::FullyDecoded), "createdTime desc");
    // Drive leaves createdTime and size out of its default listing, so they arrive only when they
    // are named here.
    EXPECT_EQ(listing.queryItemValue("fields", QUrl::FullyDecoded), "files(id,name,createdTime,size)");
    EXPECT_EQ(listing.queryItemValue("spaces"), "drive");
}

TEST_F(GoogleDriveServiceTest, ListsTheBackupsNewestFirstWithTheirTimesAndSizes) {
    const QString older = upload(QStringLiteral("manual_2024-03-07_09-05-01.db"), QByteArray(1536, 'a'));
    const QString newer = upload(QStringLiteral("auto_2024-03-07_09-06-00.db"), "12345");

    const std::vector<DriveFileInfo> files = finish(drive.listBackups());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].id, newer);
    EXPECT_EQ(files[0].name, "auto_2024-03-07_09-06-00.db");
    EXPECT_EQ(files[0].size, 5);
    EXPECT_EQ(files[1].id, older);
    EXPECT_EQ(files[1].size, 1536);
    ASSERT_TRUE(files[0].createdTime && files[1].createdTime);
    // QDateTime equality compares instants and ignores the time spec, so a local time for the same
    // instant would pass the next check. That is why UTC is checked separately.
    EXPECT_EQ(files[0].createdTime->timeSpec(), Qt::UTC);
    EXPECT_EQ(*files[1].createdTime, *fx.google.file(older).createdTime);
    // Strictly greater, so the order of the two files cannot rest on a tie.
    EXPECT_GT(*files[0].createdTime, *files[1].createdTime);
}

// Drive sends the size as text. The text 1048576 becomes that number, while a missing size and
// 12kB both give nullopt; the file is listed in each case.
TEST_F(GoogleDriveServiceTest, TakesSizeAndCreationTimeAsTheDriveGivesThem) {
    struct Case {
        const char* name;
        std::optional<QString> sizeText;
        std::optional<qint64> size;
    };
    const Case cases[] = {
        {"decimal text", QStringLiteral("1048576"), 1048576},
        {"no size", std::nullopt, std::nullopt},
        {"not a number", QStringLiteral("12kB"), std::nullopt},
    };
    finish(drive.listBackups());
    const QString folder = fx.google.backupFolder().value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = fx.google.addFile(QString::fromLatin1(c.name), folder, "x");
        // These assignments change the file inside the fake, so the next listing answers with
        // them.
        fx.google.file(id).sizeText = c.sizeText;
        fx.google.file(id).createdTime.reset();
        const auto files = finish(drive.listBackups());
        ASSERT_FALSE(files.empty());
        // Files from earlier cases are still in the folder, so this one is picked by id and not by
        // position.
        const auto listed =
            std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.id == id; });
        ASSERT_NE(listed, files.end());
        EXPECT_EQ(listed->size, c.size);
        EXPECT_FALSE(listed->createdTime.has_value());
    }
}

TEST_F(GoogleDriveServiceTest, UploadsTheFileIntoTheFolderAndDownloadsItBack) {
    // The bytes start out undefined, which is acceptable only because the loop sets each one
    // before the array is used.
    QByteArray content(300 * 1024, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i) {
        // The cast keeps the low byte of the product. Since 7 and 256 share no factor, 256 bytes
        // in a row all differ, so lost or repeated bytes show up where a constant filling would
        // hide them.
        content[i] = char(i * 7);
    }
    const QString id = upload(QStringLiteral("manual_2024-03-07_09-05-01.db"), content);
    EXPECT_EQ(fx.google.file(id).content, content);
    EXPECT_EQ(fx.google.file(id).parents, QStringList{fx.google.backupFolder().value()});

    const QString destination = fx.folder.filePath(QStringLiteral("downloaded.db"));
    QFile stale(destination);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(400 * 1024, 'z')); // longer than the download: it must be emptied first
    // Closing writes the 400 KiB out, so the client meets the complete longer file.
    stale.close();

    EXPECT_TRUE(finish(drive.downloadBackup(id, destination)));
    QFile downloaded(destination);
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), content);
}

TEST_F(GoogleDriveServiceTest, ADeletedBackupIsGoneForGood) {
    const QString kept = upload(QStringLiteral("manual_a.db"), "a");
    const QString deleted = upload(QStringLiteral("manual_b.db"), "b");

    EXPECT_TRUE(finish(drive.deleteBackup(deleted)));
    EXPECT_FALSE(fx.google.exists(deleted)); // deleted, not moved to the trash
    const auto files = finish(drive.listBackups());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].id, kept);
}

TEST_F(GoogleDriveServiceTest, ADownloadCutOffHalfWayAnswersFalseAndSaysSoOnTheConsole) {
    const QString id = upload(QStringLiteral("manual_a.db"), QByteArray(64 * 1024, 'a'));
    // The file has 65,536 bytes and the fake breaks off after 20,480, so part of the content may
    // be on disk when the download fails.
    fx.google.cutNextDownloadAfter(20 * 1024);
    const QString destination = fx.folder.filePath(QStringLiteral("partial.db"));

    testing::internal::CaptureStdout();
    const bool downloaded = finish(drive.downloadBackup(id, destination));
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(downloaded);
    EXPECT_EQ(console.rfind("Download backup failed: ", 0), 0u) << console;
    // The destination may exist after a failure, so a caller has to go by the returned bool and
    // not by the presence of the file.
    EXPECT_LE(QFile(destination).size(), 20 * 1024); // what arrived stays, nothing more
}

// Each status goes through listing, uploading, downloading and deleting in turn, so the client is
// also shown to work on after a failure.
TEST_F(GoogleDriveServiceTest, AnHttpErrorFailsThatRequest) {
    const QString id = upload(QStringLiteral("manual_a.db"), "a");
    const QString destination = fx.folder.filePath(QStringLiteral("downloaded.db"));
    for (const int status : {401, 403, 404, 500}) {
        SCOPED_TRACE(status);
        fx.google.failNext(Endpoint::list, status);
        EXPECT_THROW(finish(drive.listBackups()), DriveError);

        fx.google.failNext(Endpoint::upload, status);
        EXPECT_THROW(finish(drive.uploadBackup(localFile("b"), QStringLiteral("manual_b.db"))), DriveError);

        // One capture spans both calls, so the messages are searched for anywhere in the text and
        // not just at its start.
        testing::internal::CaptureStdout();
        fx.google.failNext(Endpoint::download, status);
        EXPECT_FALSE(finish(drive.downloadBackup(id, destination)));
        fx.google.failNext(Endpoint::remove, status);
        EXPECT_FALSE(finish(drive.deleteBackup(id)));
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("Download backup failed: "), std::string::npos) << console;
        EXPECT_NE(console.find("Delete backup failed: "), std::string::npos) << console;
    }
    EXPECT_TRUE(fx.google.exists(id));
    // One file after four rounds: the failed uploads stored nothing and the failed deletions
    // removed nothing.
    EXPECT_EQ(fx.google.filesIn(fx.google.backupFolder().value()).size(), 1u);
}

// The planted answers carry status 200, so HTTP succeeds and the failure has to come from reading
// the body. Only an object without a files member passes, as an empty listing; a single entry
// lacking its id or name fails the whole call.
TEST_F(GoogleDriveServiceTest, AnAnswerThatIsNotTheDrivesFailsTheCallAndAListingWithoutFilesIsEmpty) {
    upload(QStringLiteral("manual_a.db"), "a");
    struct Case {
        const char* name;
        Endpoint endpoint;
        QByteArray body;
        bool fails;
    };
    // The first case depends on the client looking the folder up at each listing, even though the
    // upload above has already used it.
    const Case cases[] = {
        {"folder look-up not JSON", Endpoint::findFolder, "<html>Service unavailable</html>", true},
        {"listing not JSON", Endpoint::list, "files: none", true},
        {"listing a JSON array", Endpoint::list, "[]", true},
        {"listing without a file list", Endpoint::list, R"({"kind":"drive#fileList"})", false},
        {"a file without id", Endpoint::list, R"({"files":[{"name":"manual_a.db"}]})", true},
        {"a file without name", Endpoint::list, R"({"files":[{"id":"file9"}]})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx.google.failNext(c.endpoint, 200, c.body);
        bool failed = false;
        // Declared outside the try: when listBackups throws, the assignment does not happen and
        // the vector stays empty, so one check serves both outcomes.
        std::vector<DriveFileInfo> files;
        try {
            files = finish(drive.listBackups());
        } catch (const DriveError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_TRUE(files.empty());
    }
    fx.google.failNext(Endpoint::upload, 200, "OK");
    EXPECT_THROW(finish(drive.uploadBackup(localFile("b"), QStringLiteral("manual_b.db"))), DriveError);
}

TEST_F(GoogleDriveServiceTest, AnUnreachableDriveFailsItsRequestsAndAnUnreachableGoogleTheSignIn) {
    // Listening and then closing yields a port number that was free a moment ago and that nobody
    // answers on, so connections are expected to be refused and not left waiting.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();

    // Only the API address is dead in this copy. The sign-in still reaches the fake, so the error
    // comes from the Drive request.
    GoogleSettings noDrive = fx.settings();
    noDrive.apiRoot = QUrl(nowhere);
    GoogleDriveService driveUnreachable(noDrive, GoogleFixture::quickLimits());
    EXPECT_THROW(finish(driveUnreachable.listBackups()), DriveError);

    // The API address stays dead here too, so a listing that got past the sign-in would throw. The
    // empty result shows that it ended at the sign-in.
    GoogleSettings noGoogle = noDrive;
    noGoogle.authUri = QUrl(nowhere + QStringLiteral("auth"));
    noGoogle.tokenUri = QUrl(nowhere + QStringLiteral("token"));
    GoogleDriveService googleUnreachable(noGoogle, GoogleFixture::quickLimits());
    EXPECT_TRUE(finish(googleUnreachable.listBackups()).empty());
}

TEST_F(GoogleDriveServiceTest, AnUploadAnsweredWithoutAnIdIsLookedForInTheFolder) {
    finish(drive.listBackups());
    const QString folder = fx.google.backupFolder().value();
    // The Drive stored the file but its answer lost the id.
    const QString landed = fx.google.addFile(QStringLiteral("manual_x.db"), folder, "abc");
    // This answer is valid JSON with no id, so the client searches the folder for the upload. It
    // finds manual_x.db and returns that id; manual_y.db is not there, so the second call throws.
    fx.google.failNext(Endpoint::upload, 200, "{}");
    EXPECT_EQ(finish(drive.uploadBackup(localFile("abc"), QStringLiteral("manual_x.db"))), landed);

    fx.google.failNext(Endpoint::upload, 200, "{}");
    EXPECT_THROW(finish(drive.uploadBackup(localFile("abc"), QStringLiteral("manual_y.db"))), DriveError);
}

TEST_F(GoogleDriveServiceTest, AServerErrorIsNotTakenForARefusedAccount) {
    finish(drive.listBackups());
    fx.google.failNext(Endpoint::upload, 500);
    try {
        finish(drive.uploadBackup(localFile("abc"), QStringLiteral("manual_x.db")));
        ADD_FAILURE() << "no failure";
    } catch (const DriveError& error) {
        // The status travels with the error, so a caller can tell a failing server from an account
        // that was turned away.
        EXPECT_EQ(error.httpStatus(), 500);
        EXPECT_FALSE(error.refusedTheAccount());
    }
}

TEST_F(GoogleDriveServiceTest, TellsTheAccountsEmailOnlyOnceSignedInAndNeverOpensTheBrowserForIt) {
    // Asking for the email must not start a sign-in: with nobody signed in it answers nullopt and
    // opens no page. The listing below does sign in, and the address is known from then on.
    EXPECT_EQ(finish(drive.accountEmail()), std::nullopt);
    EXPECT_EQ(fx.browser.pagesOpened(), 0);
    finish(drive.listBackups());
    EXPECT_EQ(finish(drive.accountEmail()), QStringLiteral("almacen.rosita@gmail.com"));
}

TEST_F(GoogleDriveServiceTest, TheShopsFolderIsAFolderOfItsOwnBesideTheOlderStores) {
    upload(QStringLiteral("manual_a.db"), "older");
    // The third argument names the folder; drive was built without it and uses brenlovan_backups.
    // Both clients work with the same account, so the folder is what keeps their files apart.
    GoogleDriveService shop(fx.settings(), GoogleFixture::quickLimits(), QStringLiteral("brenlo_tienda"));
    ASSERT_TRUE(finish(shop.uploadBackup(localFile("shop"), QStringLiteral("tienda_a.db"))).has_value());
    const auto shopFiles = finish(shop.listBackups());
    ASSERT_EQ(shopFiles.size(), 1u);
    EXPECT_EQ(shopFiles[0].name, QStringLiteral("tienda_a.db"));
    const auto olderFiles = finish(drive.listBackups());
    ASSERT_EQ(olderFiles.size(), 1u);
    EXPECT_EQ(olderFiles[0].name, QStringLiteral("manual_a.db"));
    EXPECT_TRUE(fx.google.folderNamed(QStringLiteral("brenlo_tienda")).has_value());
    // One folder for each client: neither made another when the calls switched between them.
    EXPECT_EQ(fx.google.folderCount(), 2);
}

} // namespace
