#pragma once

#include "services/google_sign_in.h"
#include "services/preferences.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

class GoogleDriveService;

// The shop's Google account as the "Cuenta de Google" line shows it: no OAuth client configured, a client
// but nobody connected, a sign-in waiting for the browser, or connected (with the account's e-mail where
// Drive's about tells it). It signs in, cancels a sign-in that waits for the browser, and disconnects.
//
// Each operation keeps the model alive until it has finished, also when the page has closed meanwhile.
class GoogleAccountController : public QObject, public std::enable_shared_from_this<GoogleAccountController> {
    Q_OBJECT

public:
    enum class State { notConfigured, disconnected, waitingForBrowser, connected };

    static std::shared_ptr<GoogleAccountController> create(Preferences preferences,
                                                           SignInTimeLimits limits = {});
    ~GoogleAccountController() override;

    State state() const;
    QString email() const { return _email; }
    bool isChecking() const { return _checking; }

    // Looks whether a sign-in is kept (silently, never in the browser) and asks who it is.
    QCoro::Task<> load();
    // Keeps the shop's OAuth client in the preferences; the account is then looked for again.
    QCoro::Task<> saveClient(QString clientId, QString clientSecret);
    // Signs in in the browser. True when an account is connected.
    QCoro::Task<bool> connectAccount();
    void cancelSignIn();
    // Revokes the kept sign-in and removes it from the keyring. False when the keyring kept it.
    QCoro::Task<bool> disconnectAccount();

signals:
    void changed();
    // The client id or secret was saved: whoever made a Drive client from the old ones makes it anew.
    void clientChanged();

private:
    GoogleAccountController(Preferences preferences, SignInTimeLimits limits);
    void _makeDrive();

    Preferences _preferences;
    SignInTimeLimits _limits;
    std::unique_ptr<GoogleDriveService> _drive;
    bool _configured = false;
    bool _connected = false;
    bool _checking = false;
    QString _email;
};
