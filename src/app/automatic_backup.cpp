#include "app/automatic_backup.h"

#include "services/backup_service.h"
#include "services/backup_setup.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

QCoro::Task<> runAutomaticBackup(BackupSetup setup) {
    try {
        const std::unique_ptr<BackupService> service = setup.newService();
        co_await service->checkAndRunAutoBackup();
    } catch (...) {
        // Dropped on purpose: nothing about the automatic backup is ever shown.
    }
}

void scheduleAutomaticBackup(const BackupSetup& setup, std::chrono::milliseconds delay) {
    // Precise: a coarse timer may fire up to 5 % early, and the backup waits the whole delay after the
    // store opened.
    QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), [setup] {
        // Started and not awaited, on purpose: it runs on its own for as long as it takes.
        runAutomaticBackup(setup);
    });
}
