/*
 * Signs in to a fake Google through the sign-in and Drive services and checks what a real keyring
 * holds afterwards, how often the browser opens and how many refresh grants are asked for. The
 * keyring entry lives outside the fixture, so it is cleared before a test body runs. A later run
 * of the program is played by building a second service on the same settings after the first one
 * is gone.
 */
#include "services/google_drive_service.h"
#include "services/google_sign_in.h"
#include "services/refresh_token_keyring.h"
#include "support/finish_task.h"
#include "support/google_fixture.h"

#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Against a real Secret Service (gnome-keyring on a D-Bus session of its own): ctest runs this suite
// through tests/support/with-secret-service, which starts one; elsewhere it skips and says why.
class SecretServiceKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("BRENLO_TEST_SECRET_SERVICE") == nullptr) {
            const char* why = std::getenv("BRENLO_TEST_NO_SECRET_SERVICE");
            // The skip returns from SetUp at once, so the keyring is not touched and gtest does
            // not run the test's body.
            GTEST_SKIP() << "No Secret Service to test against: "
                         << (why != nullptr ? why : "run through tests/support/with-secret-service");
        }
        ASSERT_TRUE(finish(refresh_token_keyring::write(QString(), 5s))); // start with none kept
    }

    // Reads the entry straight from the keyring, not through a service, and is empty when no token
    // is kept.
    std::optional<QString> kept() { return finish(refresh_token_keyring::read(5s)); }

    GoogleFixture fx;
};

TEST_F(SecretServiceKeyring, ASignInKeepsItsRefreshTokenInTheKeyringAndNowhereElse) {
    GoogleSignIn signIn(fx.settings(), GoogleFixture::quickLimits());
    ASSERT_TRUE(finish(signIn.signIn()).has_value());

    const std::optional<QString> token = kept();
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(token->startsWith(QStringLiteral("1//refresh-")));
    EXPECT_TRUE(fx.google.secrets().contains(*token));
    // Hidden files and subfolders are searched too, so a token written as plain UTF-8 anywhere
    // under the fixture's folder is found.
    QDirIterator files(fx.folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(token->toUtf8())) << file.fileName().toStdString();
    }
}

TEST_F(SecretServiceKeyring, ALaterRunSignsInSilentlyWithTheKeptToken) {
    {
        // The block destroys the first run before the second begins, so no access token held in
        // memory can pass between them.
        GoogleSignIn firstRun(fx.settings(), GoogleFixture::quickLimits());
        ASSERT_TRUE(finish(firstRun.signIn()).has_value());
    }
    GoogleDriveService laterRun(fx.settings(), GoogleFixture::quickLimits());
    EXPECT_TRUE(finish(laterRun.listBackups()).empty());

    // The one page is the first run's; a later run that ignored the kept token would make it 2.
    EXPECT_EQ(fx.browser.pagesOpened(), 1);
    EXPECT_EQ(fx.google.tokenGrants("refresh_token"), 1);
    EXPECT_EQ(fx.google.folderCount(), 1);
}

TEST_F(SecretServiceKeyring, ARefusedRefreshFallsBackToTheBrowserAndKeepsTheNewToken) {
    {
        GoogleSignIn firstRun(fx.settings(), GoogleFixture::quickLimits());
        ASSERT_TRUE(finish(firstRun.signIn()).has_value());
    }
    // Read before the fallback sign-in replaces the entry, since the last check compares the old
    // token with the new one.
    const std::optional<QString> revoked = kept();
    fx.google.revokeAll();

    GoogleDriveService laterRun(fx.settings(), GoogleFixture::quickLimits());
    EXPECT_TRUE(finish(laterRun.listBackups()).empty());

    EXPECT_EQ(fx.google.tokenGrants("refresh_token"), 1); // tried, refused
    // One page for the first run and one for the fallback after the refused refresh.
    EXPECT_EQ(fx.browser.pagesOpened(), 2);
    const std::optional<QString> renewed = kept();
    ASSERT_TRUE(renewed.has_value());
    EXPECT_NE(renewed, revoked);
}

TEST_F(SecretServiceKeyring, AnAccessTokenRefusedWith401IsRenewedOnceAndTheCallSentAgain) {
    GoogleDriveService drive(fx.settings(), GoogleFixture::quickLimits());
    EXPECT_TRUE(finish(drive.listBackups()).empty()); // signs in in the browser, keeps the token
    fx.google.failNext(FakeGoogle::Endpoint::list, 401);
    EXPECT_TRUE(finish(drive.listBackups()).empty());
    // The first listing signed in through the browser, so the single refresh grant belongs to the
    // 401, and the page count stays at 1.
    EXPECT_EQ(fx.google.tokenGrants("refresh_token"), 1);
    EXPECT_EQ(fx.browser.pagesOpened(), 1);
}

TEST_F(SecretServiceKeyring, DisconnectingRevokesTheSignInAndRemovesItFromTheKeyring) {
    GoogleSignIn signIn(fx.settings(), GoogleFixture::quickLimits());
    ASSERT_TRUE(finish(signIn.signIn()).has_value());
    ASSERT_TRUE(kept().has_value());
    EXPECT_TRUE(finish(signIn.signOut()));
    EXPECT_FALSE(kept().has_value());
    EXPECT_EQ(fx.google.revocations(), 1);
    EXPECT_FALSE(finish(signIn.signInSilently()).has_value());
}

} // namespace
