#include "app/automatic_shop_backup.h"

#include "services/shop_backup_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAutomaticShopBackup, "AutomaticShopBackup")

namespace {

// The service has kept the failure for the page; the log says what it was.
void logFailure(const std::exception& error) {
    qCWarning(lcAutomaticShopBackup) << "The daily copy of the store failed:" << error.what();
}

} // namespace

QCoro::Task<> runAutomaticShopSnapshot(ShopBackupService* service) {
    if (!service->isDueAtStart(QDateTime::currentDateTimeUtc()) || service->isTakingSnapshot()) {
        co_return;
    }
    try {
        co_await service->takeSnapshot(ShopSnapshotKind::automatic);
    } catch (const std::exception& error) {
        logFailure(error);
    }
}

void scheduleAutomaticShopSnapshot(ShopBackupService& service, QObject& context,
                                   std::chrono::milliseconds delay) {
    QTimer::singleShot(delay, &context, [&service] {
        // Started and not awaited, on purpose: it runs on a worker thread for as long as it takes, and
        // the close waits for it (takeClosingShopSnapshot).
        runAutomaticShopSnapshot(&service);
    });
}

void takeClosingShopSnapshot(ShopBackupService& service, bool daily) {
    if (service.isTakingSnapshot()) {
        service.stop();
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        while (service.isTakingSnapshot() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    if (!daily || !service.isDueAtClose(QDateTime::currentDateTimeUtc())) {
        return;
    }
    try {
        service.takeSnapshotHere(ShopSnapshotKind::automatic);
    } catch (const std::exception& error) {
        logFailure(error);
    }
}
