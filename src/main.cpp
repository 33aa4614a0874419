#include "app/automatic_backup.h"
#include "app/automatic_shop_backup.h"
#include "app/brenlovan_app.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "app/window_placement.h"
#include "services/backup_setup.h"
#include "services/notification_service.h"
#include "services/shop_backup_service.h"
#include "shell/program_restart.h"
#include "shell/registry.h"
#include "shell/signal_or_destruction.h"

#include <QApplication>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brenlo"));
    QApplication::setApplicationName(QStringLiteral("Brenlo"));
    QApplication::setDesktopFileName(QString::fromLatin1(NotificationService::applicationId));
    installQtTranslations(app);
    // SIGTERM and SIGINT end the event loop, so that what follows it runs for them too.
    const TerminationSignals terminationSignals;

    NotificationService::init();
    loadOptionalDotEnv();

    // A restore of the shop's store ends the run with restartExitCode: everything is closed, and the
    // store opens again with the restored copy in its place.
    bool firstRun = true;
    for (;;) {
        std::unique_ptr<Registry> registry;
        try {
            registry = openStoreAndBuildRegistry(defaultDatabasesFolder());
        } catch (const StartupFailure& failure) {
            return reportStartupFailure(failure, std::cerr);
        }
        if (firstRun) {
            scheduleAutomaticBackup(registry->get<BackupSetup>());
        }
        firstRun = false;

        int status = 0;
        {
            BrenlovanApp window(*registry);
            // Bound to the window, so that it never fires once this run's registry is gone.
            scheduleAutomaticShopSnapshot(registry->get<ShopBackupService>(), window);
            restoreWindowPlacement(window);
            window.show();
            status = QApplication::exec();
            saveWindowPlacement(window);
        }
        // Before a restart, the store is about to be replaced: no daily copy of it is taken.
        takeClosingShopSnapshot(registry->get<ShopBackupService>(), status != restartExitCode);
        // The tasks that waited on the window's screens and dialogs end before the models they may
        // reach, and then the registry destroys the models and closes the store, in reverse order of
        // creation.
        finishWaitingTasks();
        registry.reset();
        if (status != restartExitCode) {
            return status;
        }
    }
}
