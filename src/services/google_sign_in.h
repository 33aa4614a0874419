#pragma once

#include "services/google_settings.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

// A signed-in Google account as Drive requests need it. Its token is never logged or shown.
struct GoogleAccount {
    QString accessToken;
    QDateTime expiresAt; // UTC; invalid when the server gave no lifetime

    // The headers that authorise a request as this account.
    QList<std::pair<QByteArray, QByteArray>> authHeaders() const;
};

// How long each step of a sign-in may take before it counts as refused: reading the keyring, one
// answer of the token endpoint, and the person at the browser.
struct SignInTimeLimits {
    std::chrono::milliseconds keyring{std::chrono::seconds(10)};
    std::chrono::milliseconds tokenRequest{std::chrono::seconds(30)};
    std::chrono::milliseconds browser{std::chrono::minutes(5)};
};

// Google sign-in for a desktop program: OAuth 2 for native apps. The interactive sign-in opens the
// system browser on Google's consent page (the authorisation code flow with PKCE S256, offline access)
// and takes the answer on a loopback address of 127.0.0.1. The refresh token it yields is kept in the
// OS keyring, and the silent sign-in of a later run turns it into a new access token.
//
// Every failure (no client id, refused or abandoned consent, an error or garbage from the token
// endpoint, no network, a step out of time) ends as no account: nothing here throws.
class GoogleSignIn : public QObject {
    Q_OBJECT

public:
    static constexpr const char* driveFileScope = "https://www.googleapis.com/auth/drive.file";

    explicit GoogleSignIn(GoogleSettings settings, SignInTimeLimits limits = {}, QObject* parent = nullptr);

    // The account of the last sign-in while its token has a minute left, or else the kept refresh
    // token turned into a new one; never asks the person anything.
    QCoro::Task<std::optional<GoogleAccount>> signInSilently();

    // Asks the person in the browser. While one such sign-in is under way, another call waits for it and
    // takes its outcome instead of opening a second page.
    QCoro::Task<std::optional<GoogleAccount>> signIn();

    // Whether a sign-in in the browser is under way, and a way to end it now as refused.
    bool isWaitingForBrowser() const { return _browserOpen; }
    void cancelBrowserSignIn();

    // The access token of the last sign-in is not used again: the next silent sign-in renews it.
    void forgetAccessToken() { _account.reset(); }

    // "Desconectar": revokes the kept refresh token at Google and removes it from the keyring. False when
    // the keyring could not be emptied; Google's refusal or silence is logged only, the token being
    // gone from this computer either way.
    QCoro::Task<bool> signOut();

signals:
    void interactiveSignInSettled();
    // A sign-in started or stopped waiting for the browser.
    void browserWaitChanged();
    // Asks a sign-in waiting for the browser to end as refused.
    void browserSignInCancelled();

private:
    QCoro::Task<std::optional<GoogleAccount>> _grant(std::optional<QString> refreshToken);
    // What a coroutine hands back: QCoro 0.8 moves from an lvalue given to co_return, member or not.
    std::optional<GoogleAccount> _accountCopy() const { return _account; }

    GoogleSettings _settings;
    SignInTimeLimits _limits;
    std::optional<GoogleAccount> _account;
    bool _browserOpen = false;
};
