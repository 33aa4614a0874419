#pragma once

#include "services/google_settings.h"
#include "services/google_sign_in.h"
#include "services/preferences.h"
#include "support/fake_google.h"

#include <QString>
#include <QTemporaryDir>

struct BackupSetup;

// The fake Google, a browser that opens the program's pages on it, and a databases folder whose
// preferences point the program at the fake.
struct GoogleFixture {
    GoogleFixture();

    GoogleSettings settings() const { return GoogleSettings::read(preferences); }
    BackupSetup backupSetup() const;
    QString databasesFolder() const { return folder.path(); }

    // Short enough for a test to watch an abandoned consent page or a silent server end a sign-in, long
    // enough for any answer of the fake.
    static SignInTimeLimits quickLimits();

    FakeGoogle google;
    FakeBrowser browser;
    QTemporaryDir folder;
    Preferences preferences;
};
