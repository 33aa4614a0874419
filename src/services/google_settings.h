#pragma once

#include <QString>
#include <QUrl>

class Preferences;

// Where the program signs in to Google and reaches Drive, and as which OAuth client: the group
// "google" of the preferences. A shop registers its own desktop OAuth client and puts its id (and
// secret) here; with no client id nobody can sign in.
struct GoogleSettings {
    QString clientId;
    QString clientSecret;
    QUrl authUri{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl tokenUri{QStringLiteral("https://oauth2.googleapis.com/token")};
    QUrl revokeUri{QStringLiteral("https://oauth2.googleapis.com/revoke")};
    // Drive calls go to apiRoot + "drive/v3/", uploads to apiRoot + "upload/drive/v3/".
    QUrl apiRoot{QStringLiteral("https://www.googleapis.com/")};

    // Missing or blank keys keep the defaults above.
    static GoogleSettings read(const Preferences& preferences);
    // Keeps the shop's OAuth client, trimmed; blank ones are removed.
    static void writeClient(const Preferences& preferences, const QString& clientId,
                            const QString& clientSecret);
};
