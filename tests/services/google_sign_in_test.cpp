/*
 * Checks signing in to Google through a browser page and a redirect to the local machine, with a
 * fake server as consent page and token endpoint. A sign-in opens the page, receives a code and
 * exchanges it for an access token; a refusal, a bad answer or a timeout ends in an empty optional
 * and not in an exception. A GoogleSignIn object keeps the account it got for later silent calls,
 * while a new object has to ask again. The last test records the log and standard output over
 * successful and failed runs and searches them for the secrets the fake knows.
 */
#include "services/google_drive_service.h"
#include "services/google_sign_in.h"
#include "support/finish_task.h"
#include "support/google_fixture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

using Consent = FakeGoogle::Consent;
using Endpoint = FakeGoogle::Endpoint;

class GoogleSignInTest : public ::testing::Test {
protected:
    GoogleFixture fx;
    GoogleSignIn signIn{fx.settings(), GoogleFixture::quickLimits()};
};

TEST_F(GoogleSignInTest, SignsInThroughTheBrowserWithPkceAndOfflineAccessOnTheLoopbackAddress) {
    const std::optional<GoogleAccount> account = finish(signIn.signIn());

    ASSERT_TRUE(account.has_value()); // the fake grants only with the verifier of the challenge it saw
    EXPECT_TRUE(fx.google.secrets().contains(account->accessToken));
    // A lower bound and not an exact time, because the clock moves on between the token's arrival
    // and this line.
    EXPECT_GT(account->expiresAt, QDateTime::currentDateTimeUtc().addSecs(3000));
    EXPECT_EQ(fx.browser.pagesOpened(), 1);
    const auto consent = fx.google.requestsTo(QStringLiteral("/o/oauth2/v2/auth"));
    ASSERT_EQ(consent.size(), 1u);
    const QUrlQuery& asked = consent[0].query;
    EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
    // SHA-256 gives 256 bits, and at 6 bits a character that takes 43 characters; padded base64
    // would add one = to make 44.
    EXPECT_EQ(asked.queryItemValue("code_challenge").size(), 43); // base64url of SHA-256, unpadded
    EXPECT_EQ(asked.queryItemValue("access_type"), "offline");
    EXPECT_EQ(asked.queryItemValue("scope", QUrl::FullyDecoded),
              "https://www.googleapis.com/auth/drive.file");
    const QUrl redirect(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    // A literal address, so the redirect does not depend on how the name localhost resolves.
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_EQ(fx.google.tokenGrants("authorization_code"), 1);
}

TEST_F(GoogleSignInTest, AFreshAccountIsTakenAgainWithoutAskingAnybody) {
    const auto first = finish(signIn.signIn());
    ASSERT_TRUE(first.has_value());
    // The same object is asked again, so it can answer with the account it holds: no second page
    // and no refresh grant.
    const auto again = finish(signIn.signInSilently());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->accessToken, first->accessToken);
    EXPECT_EQ(fx.browser.pagesOpened(), 1);
    EXPECT_EQ(fx.google.tokenGrants("refresh_token"), 0);
}

TEST_F(GoogleSignInTest, WithoutAKeyringEachRunAsksInTheBrowserAgain) {
    // The test runs keep every test away from a session bus, so no keyring answers here.
    for (int run = 1; run <= 2; ++run) {
        // A new client stands for a new run of the program. It holds no account from the round
        // before, so the page count goes from 1 to 2.
        GoogleDriveService drive(fx.settings(), GoogleFixture::quickLimits());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(finish(drive.listBackups()).empty());
        EXPECT_LT(clock.elapsed(), 2000); // no wait for a keyring that is not there
        EXPECT_EQ(fx.browser.pagesOpened(), run);
    }
}

TEST_F(GoogleSignInTest, TwoSignInsAtOnceShareOneConsentPage) {
    auto first = signIn.signIn();
    // Neither task has been finished yet, so this call comes while the first sign-in is still
    // waiting. It has to join that one and share its result.
    auto second = signIn.signIn();
    const auto one = finish(std::move(first));
    const auto other = finish(std::move(second));
    ASSERT_TRUE(one && other);
    EXPECT_EQ(one->accessToken, other->accessToken);
    EXPECT_EQ(fx.google.consentPagesServed(), 1);
}

TEST_F(GoogleSignInTest, EveryWayASignInCanFailEndsWithNoAccount) {
    struct Case {
        const char* name;
        std::function<void(FakeGoogle&)> plant;
        int limitSeconds; // the longest it may take: an answer at once, or a step out of time
    };
    const Case cases[] = {
        {"consent refused", [](FakeGoogle& google) { google.setConsent(Consent::refuse); }, 1},
        {"consent page abandoned", [](FakeGoogle& google) { google.setConsent(Consent::abandon); }, 4},
        {"token endpoint refuses",
         [](FakeGoogle& google) { google.failNext(Endpoint::token, 400, R"({"error":"invalid_grant"})"); },
         1},
        {"token endpoint answers an error in JSON with 200",
         [](FakeGoogle& google) { google.failNext(Endpoint::token, 200, R"({"error":"invalid_grant"})"); },
         1},
        {"token endpoint answers garbage",
         [](FakeGoogle& google) { google.failNext(Endpoint::token, 200, "garbage", "text/plain"); }, 1},
        {"token endpoint answers JSON without a token",
         [](FakeGoogle& google) { google.failNext(Endpoint::token, 200, R"({"token_type":"Bearer"})"); }, 1},
        {"token endpoint fails", [](FakeGoogle& google) { google.failNext(Endpoint::token, 500, "oops"); },
         1},
        {"token endpoint silent", [](FakeGoogle& google) { google.holdNext(Endpoint::token); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Consent stays as set until it is changed, so a refusal or an abandoned page from an
        // earlier case is undone before the next plant.
        fx.google.setConsent(Consent::grant);
        c.plant(fx.google);
        GoogleSignIn failing(fx.settings(), GoogleFixture::quickLimits());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(finish(failing.signIn()).has_value());
        // One second is enough where an answer arrives. The abandoned page and the silent endpoint
        // get four, because there only a time limit ends the wait.
        EXPECT_LT(clock.elapsed(), c.limitSeconds * 1000);
        // A failed attempt must leave no account behind for the silent sign-in to find.
        EXPECT_FALSE(finish(failing.signInSilently()).has_value());
    }
}

TEST_F(GoogleSignInTest, WithNoClientIdNobodyIsAsked) {
    GoogleSettings noClient = fx.settings();
    // Without a client id both calls must give up before any page opens or any request goes out.
    noClient.clientId.clear();
    GoogleSignIn unconfigured(noClient, GoogleFixture::quickLimits());
    EXPECT_FALSE(finish(unconfigured.signIn()).has_value());
    EXPECT_FALSE(finish(unconfigured.signInSilently()).has_value());
    EXPECT_EQ(fx.browser.pagesOpened(), 0);
    EXPECT_TRUE(fx.google.requests().empty());
}

// Every message that reaches the log, with debug output switched on everywhere.
class LogCapture {
public:
    LogCapture() {
        // The list is static and outlives each LogCapture, so messages from an earlier one would
        // still be in it.
        _captured().clear();
        // Everything the program logs; the fake's own server is not the program.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.httpserver*=false"));
        // Qt takes a plain function pointer here, so the lambda cannot capture this and writes to
        // the static list. For that reason only one LogCapture may be in use at a time.
        _previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                _captured() << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
            });
    }
    // The handler and the filter rules belong to the whole process, so both are put back for the
    // tests that follow. An empty rule string drops the rules set in the constructor.
    ~LogCapture() {
        qInstallMessageHandler(_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QString text() const { return _captured().join(QLatin1Char('\n')); }
    // The messages that contain the text, for a failure to show.
    std::string linesWith(const QString& text) const {
        return _captured().filter(text).join(QLatin1Char('\n')).toStdString();
    }

private:
    static QStringList& _captured() {
        static QStringList messages;
        return messages;
    }
    QtMessageHandler _previous;
};

TEST_F(GoogleSignInTest, NoTokenCodeOrClientSecretEverReachesTheLogOrTheConsole) {
    LogCapture log;
    testing::internal::CaptureStdout();
    {
        GoogleDriveService drive(fx.settings(), GoogleFixture::quickLimits());
        finish(drive.listBackups());
        // The planted answers decide how the download and the deletion end, whether or not the
        // fake holds file0001.
        fx.google.failNext(Endpoint::download, 401, R"({"error":{"code":401}})");
        finish(drive.downloadBackup(QStringLiteral("file0001"), fx.folder.filePath(QStringLiteral("x"))));
        fx.google.failNext(Endpoint::remove, 500);
        finish(drive.deleteBackup(QStringLiteral("file0001")));
    }
    // Refused consent comes last because it stays in force: placed earlier, it would keep the
    // later sign-ins from reaching the token endpoint.
    for (const auto& plant : std::vector<std::function<void()>>{
             [&] { fx.google.failNext(Endpoint::token, 400, R"({"error":"invalid_grant"})"); },
             [&] { fx.google.failNext(Endpoint::token, 200, "garbage", "text/plain"); },
             [&] { fx.google.setConsent(Consent::refuse); },
         }) {
        plant();
        GoogleSignIn refused(fx.settings(), GoogleFixture::quickLimits());
        finish(refused.signIn());
    }
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

    // With no secrets recorded, the loop below would pass without having searched for anything.
    ASSERT_GE(fx.google.secrets().size(), 4);
    for (const QString& secret : fx.google.secrets()) {
        EXPECT_FALSE(log.text().contains(secret)) << log.linesWith(secret);
        // Inside a logged URL a secret would be percent-encoded, with a slash as %2F for example,
        // and the plain search would miss it.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        EXPECT_FALSE(log.text().contains(encoded)) << log.linesWith(encoded);
        EXPECT_FALSE(console.contains(secret)) << secret.toStdString();
    }
    EXPECT_FALSE(log.text().isEmpty()); // the capture did see the log
}

} // namespace
