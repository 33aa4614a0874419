#pragma once

#include "services/google_sign_in.h"
#include "services/preferences.h"

#include <QString>
#include <memory>

class BackupService;

// What the backup services of a run are made from: the databases folder, the preferences (which also say
// where Google is and as which client) and the time limits of a sign-in. The start-up check and each
// backups page make a service of their own from it, each with its own Drive client.
struct BackupSetup {
    QString databasesFolder;
    Preferences preferences = Preferences::standard();
    SignInTimeLimits signInLimits;

    std::unique_ptr<BackupService> newService() const;
};
