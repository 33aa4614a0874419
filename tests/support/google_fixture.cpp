/*
 * Sets up a temporary folder whose preferences the fake Google configures, and hands both out with
 * short time limits; folder must stay declared before preferences, whose initialiser needs its
 * path.
 */
#include "support/google_fixture.h"

#include "services/backup_setup.h"

#include <stdexcept>

GoogleFixture::GoogleFixture()
    : preferences(Preferences::atFile(folder.filePath(QStringLiteral("preferences.ini")))) {
    if (!folder.isValid()) {
        throw std::runtime_error("No temporary folder for the test");
    }
    google.configure(preferences);
}

BackupSetup GoogleFixture::backupSetup() const {
    return BackupSetup{folder.path(), preferences, quickLimits()};
}

SignInTimeLimits GoogleFixture::quickLimits() {
    using namespace std::chrono_literals;
    return SignInTimeLimits{.keyring = 5s, .tokenRequest = 2s, .browser = 2s};
}
