/*
 * Loads the Google sign-in settings from one group of the preferences and stores the OAuth client
 * there, trimming text both ways so that stray blanks never reach a key or a URL.
 */
#include "services/google_settings.h"

#include "services/preferences.h"

#include <QSettings>

namespace {

const QString group = QStringLiteral("google");

// A missing key reads as an empty string, so it takes the same path to the fallback as a value of
// blanks only.
QUrl urlOr(const QSettings& settings, const QString& key, const QUrl& fallback) {
    const QString text = settings.value(key).toString().trimmed();
    return text.isEmpty() ? fallback : QUrl(text);
}

} // namespace

GoogleSettings GoogleSettings::read(const Preferences& preferences) {
    const auto settings = preferences.open();
    settings->beginGroup(group);
    GoogleSettings read;
    read.clientId = settings->value(QStringLiteral("client_id")).toString().trimmed();
    read.clientSecret = settings->value(QStringLiteral("client_secret")).toString().trimmed();
    // Each fallback is the member's own initial value, still untouched when it is passed, so the
    // default addresses stand only in the struct.
    read.authUri = urlOr(*settings, QStringLiteral("auth_uri"), read.authUri);
    read.tokenUri = urlOr(*settings, QStringLiteral("token_uri"), read.tokenUri);
    read.revokeUri = urlOr(*settings, QStringLiteral("revoke_uri"), read.revokeUri);
    read.apiRoot = urlOr(*settings, QStringLiteral("api_root"), read.apiRoot);
    return read;
}

void GoogleSettings::writeClient(const Preferences& preferences, const QString& clientId,
                                 const QString& clientSecret) {
    const auto settings = preferences.open();
    settings->beginGroup(group);
    const std::pair<QString, QString> values[] = {{QStringLiteral("client_id"), clientId.trimmed()},
                                                  {QStringLiteral("client_secret"), clientSecret.trimmed()}};
    for (const auto& [key, value] : values) {
        // Tested after trimming: "  " removes the key, while " abc " is stored as "abc". A removed
        // key reads back as an empty string, which for the id means that nobody can sign in.
        if (value.isEmpty()) {
            settings->remove(key);
        } else {
            settings->setValue(key, value);
        }
    }
}
