#include "app/automatic_backup.h"
#include "app/brenlovan_app.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "app/window_placement.h"
#include "services/backup_setup.h"
#include "services/notification_service.h"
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

    std::unique_ptr<Registry> registry;
    try {
        registry = openStoreAndBuildRegistry(defaultDatabasesFolder());
    } catch (const StartupFailure& failure) {
        return reportStartupFailure(failure, std::cerr);
    }
    scheduleAutomaticBackup(registry->get<BackupSetup>());

    int status = 0;
    {
        BrenlovanApp window(*registry);
        restoreWindowPlacement(window);
        window.show();
        status = QApplication::exec();
        saveWindowPlacement(window);
    }
    // The tasks that waited on the window's screens and dialogs end before the models they may reach,
    // and then the registry destroys the models and closes the store, in reverse order of creation.
    finishWaitingTasks();
    registry.reset();
    return status;
}
