#include "app/brenlovan_app.h"
#include "app/startup.h"
#include "app/window_placement.h"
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

    std::unique_ptr<Registry> registry;
    try {
        registry = openStoreAndBuildRegistry(defaultDatabasesFolder());
    } catch (const StartupFailure& failure) {
        return reportStartupFailure(failure, std::cerr);
    }

    BrenlovanApp window(*registry);
    restoreWindowPlacement(window);
    window.show();
    const int status = app.exec();
    saveWindowPlacement(window);
    return status;
}
