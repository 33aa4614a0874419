/*
 * Lists, makes, deletes and restores backups as coroutines over one BackupService, announcing
 * changes of state through changed(). load() drives the loading flag, while the other operations
 * hold a BusyScope for their whole run. A restore has a fixed order: download, check, hold both
 * services, replace the file, end the holds, reload.
 */
#include "controllers/backups_controller.h"

#include "services/google_drive_service.h"
#include "services/inventory_service.h"
#include "services/local_inventory_replacement.h"
#include "services/offline_data_service.h"

#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcBackups, "BackupsController")

BackupsController::BackupsController(std::unique_ptr<BackupService> service)
    : _service(std::move(service)) {}

// The constructor is private so that a model always belongs to a shared_ptr; without one,
// shared_from_this() would throw in every operation.
std::shared_ptr<BackupsController> BackupsController::create(std::unique_ptr<BackupService> service) {
    return std::shared_ptr<BackupsController>(new BackupsController(std::move(service)));
}

BackupsController::BusyScope::BusyScope(std::shared_ptr<BackupsController> model)
    : _model(std::move(model)) {
    // A count rather than a flag, as operations may overlap: with two running it is 2, and when
    // the first ends it is 1, so isBusy() stays true.
    ++_model->_busy;
    emit _model->changed();
}

BackupsController::BusyScope::~BusyScope() {
    --_model->_busy;
    emit _model->changed();
}

QCoro::Task<bool> BackupsController::load() {
    // Lives in the coroutine's frame and keeps the model alive across the wait below.
    const auto self = shared_from_this();
    _loading = true;
    emit changed();
    BackupLists lists;
    bool listed = true;
    try {
        lists = co_await _service->listBackups();
    } catch (const std::exception& error) {
        qCWarning(lcBackups) << "Listing the backups failed:" << error.what();
        listed = false;
    }
    // After a failed listing `lists` is still empty, so this clears the entries of an earlier
    // load. Both lists are in place before changed() tells that loading is over.
    _automatic = std::move(lists.automatic);
    _manual = std::move(lists.manual);
    _loading = false;
    emit changed();
    co_return listed;
}

QCoro::Task<BackupsController::CreateOutcome> BackupsController::createManualBackup() {
    const BusyScope busy(shared_from_this());
    try {
        const std::optional<QString> id = co_await _service->createManualBackup();
        // No id and no exception counts as a failed sign-in.
        co_return id ? CreateOutcome::created : CreateOutcome::signInFailed;
    } catch (const LocalDatabaseFileNotFound&) {
        co_return CreateOutcome::noLocalFile;
    } catch (const DriveError& error) {
        qCWarning(lcBackups) << "The manual backup failed:" << error.what();
        co_return error.refusedTheAccount() ? CreateOutcome::signInFailed : CreateOutcome::failed;
    } catch (const std::exception& error) {
        qCWarning(lcBackups) << "The manual backup failed:" << error.what();
        co_return CreateOutcome::failed;
    }
}

// The lists are left alone: a deleted backup stays in them until the next load().
QCoro::Task<bool> BackupsController::deleteBackup(QString fileId) {
    const BusyScope busy(shared_from_this());
    co_return co_await _service->deleteBackup(fileId);
}

QCoro::Task<BackupsController::RestoreOutcome>
BackupsController::restoreBackup(QString fileId,
                                 std::function<std::optional<LocalInventoryServices>()> services) {
    const BusyScope busy(shared_from_this());
    std::optional<QString> downloaded;
    try {
        downloaded = co_await _service->downloadBackupToTemp(fileId);
    } catch (const std::exception& error) {
        qCWarning(lcBackups) << "Downloading the backup failed:" << error.what();
    }
    if (!downloaded) {
        co_return RestoreOutcome::downloadFailed;
    }
    // Gone once it has taken the live file's place; removed on every other way out.
    const auto removal = qScopeGuard([path = *downloaded] { QFile::remove(path); });

    // Checked before the services are asked for, so an unsound download never interrupts them.
    try {
        checkLocalInventoryCopy(*downloaded);
    } catch (const UnsoundLocalInventoryCopy& error) {
        qCWarning(lcBackups) << "The downloaded backup is not restored:" << error.what();
        co_return RestoreOutcome::downloadFailed;
    }
    const std::optional<LocalInventoryServices> live = services();
    if (!live) {
        co_return RestoreOutcome::abandoned;
    }
    co_await live->data->closeAndHold();
    co_await live->inventory->closeAndHold();
    // The failure is kept as a flag so that both holds are ended either way; returning from the
    // handler would leave the services held.
    bool replaced = true;
    try {
        replaceLocalInventoryFile(*downloaded, _service->liveFilePath());
    } catch (const std::exception& error) {
        qCWarning(lcBackups) << "Replacing the local database failed:" << error.what();
        replaced = false;
    }
    live->data->endHold();
    live->inventory->endHold();
    if (!replaced) {
        co_return RestoreOutcome::notReplaced;
    }
    // Reached only with the new file in place and the holds ended, so what is read again is the
    // restored data.
    co_await live->data->reload();
    co_await live->inventory->reload();
    co_return RestoreOutcome::restored;
}
