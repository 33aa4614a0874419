/*
 * Tracks whether a Google account is connected, and derives the visible state from its own flags
 * plus the sign-in object's browser wait. _makeDrive() builds the Drive client from the stored
 * preferences; load() then tries a silent sign-in and asks for the e-mail. saveClient(), and
 * connectAccount() once signed in, both finish through load(), so flag and e-mail are refreshed in
 * one place.
 */
#include "controllers/google_account_controller.h"

#include "services/google_drive_service.h"
#include "services/google_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGoogleAccount, "GoogleAccountController")

GoogleAccountController::GoogleAccountController(Preferences preferences, SignInTimeLimits limits)
    : _preferences(std::move(preferences))
    , _limits(limits) {
    _makeDrive();
}

// Defined here, where GoogleDriveService is a complete type, because the unique_ptr must be able
// to delete it.
GoogleAccountController::~GoogleAccountController() = default;

std::shared_ptr<GoogleAccountController> GoogleAccountController::create(Preferences preferences,
                                                                         SignInTimeLimits limits) {
    return std::shared_ptr<GoogleAccountController>(
        new GoogleAccountController(std::move(preferences), limits));
}

void GoogleAccountController::_makeDrive() {
    const GoogleSettings settings = GoogleSettings::read(_preferences);
    _configured = !settings.clientId.isEmpty();
    _drive = std::make_unique<GoogleDriveService>(settings, _limits);
    // The connection belongs to this one sign-in object, so each new client needs its own.
    connect(&_drive->signIn(), &GoogleSignIn::browserWaitChanged, this, &GoogleAccountController::changed);
}

GoogleAccountController::State GoogleAccountController::state() const {
    if (!_configured) {
        return State::notConfigured;
    }
    // Checked before _connected, so a browser wait shows even while an earlier sign-in still
    // counts as connected.
    if (_drive->signIn().isWaitingForBrowser()) {
        return State::waitingForBrowser;
    }
    return _connected ? State::connected : State::disconnected;
}

QCoro::Task<> GoogleAccountController::load() {
    const auto self = shared_from_this();
    if (!_configured || _checking) {
        co_return;
    }
    _checking = true;
    emit changed();
    _connected = (co_await _drive->signIn().signInSilently()).has_value();
    _email.clear();
    if (_connected) {
        // A failure here costs only the e-mail: the account stays connected with an empty one.
        try {
            _email = (co_await _drive->accountEmail()).value_or(QString());
        } catch (const std::exception& error) {
            qCInfo(lcGoogleAccount) << "The Drive did not tell the account's e-mail:" << error.what();
        }
    }
    _checking = false;
    emit changed();
}

QCoro::Task<> GoogleAccountController::saveClient(QString clientId, QString clientSecret) {
    const auto self = shared_from_this();
    // The Drive client is made anew below: none of its operations may be under way.
    if (_checking || _drive->signIn().isWaitingForBrowser()) {
        co_return;
    }
    // Written before _makeDrive(), which reads the client back from the preferences.
    GoogleSettings::writeClient(_preferences, clientId, clientSecret);
    _connected = false;
    _email.clear();
    _makeDrive();
    emit clientChanged();
    emit changed();
    co_await load();
}

QCoro::Task<bool> GoogleAccountController::connectAccount() {
    const auto self = shared_from_this();
    if (!_configured) {
        co_return false;
    }
    const bool signedIn = (co_await _drive->signIn().signIn()).has_value();
    _connected = signedIn;
    emit changed();
    if (signedIn) {
        // load() may overwrite _connected with the result of its silent sign-in, and that later
        // result is what the caller gets.
        co_await load();
    }
    co_return _connected;
}

void GoogleAccountController::cancelSignIn() {
    _drive->signIn().cancelBrowserSignIn();
}

QCoro::Task<bool> GoogleAccountController::disconnectAccount() {
    const auto self = shared_from_this();
    const bool removed = co_await _drive->signIn().signOut();
    // When signOut() answers false, the account still counts as connected and its e-mail stays.
    _connected = !removed;
    if (removed) {
        _email.clear();
    }
    emit changed();
    co_return removed;
}
