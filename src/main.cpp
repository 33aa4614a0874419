#include "app/automatic_backup.h"
#include "app/brenlovan_app.h"
#include "app/startup.h"
#include "services/backup_setup.h"
#include "services/notification_service.h"
#include "shell/registry.h"

#include <QApplication>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brenlo"));
    QApplication::setApplicationName(QStringLiteral("Brenlo"));
    QApplication::setDesktopFileName(QString::fromLatin1(NotificationService::applicationId));
    installQtTranslations(app);

    NotificationService::init();
    loadOptionalDotEnv();

    std::unique_ptr<Registry> registry = openStoreAndBuildRegistry(defaultDatabasesFolder(), std::cerr);
    if (!registry) {
        return 1;
    }
    scheduleAutomaticBackup(registry->get<BackupSetup>());

    BrenlovanApp window(*registry);
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
