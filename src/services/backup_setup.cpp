/*
 * Assembles a backup service whose Google settings are read from the preferences anew at each
 * call.
 */
#include "services/backup_setup.h"

#include "services/backup_service.h"
#include "services/google_drive_service.h"

std::unique_ptr<BackupService> BackupSetup::newService() const {
    return std::make_unique<BackupService>(
        std::make_unique<GoogleDriveService>(GoogleSettings::read(preferences), signInLimits),
        databasesFolder, preferences);
}
