#include "controllers/backups_controller.h"

#include <QLoggingCategory>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcBackups, "BackupsController")

BackupsController::BackupsController(std::unique_ptr<BackupService> service)
    : _service(std::move(service)) {}

std::shared_ptr<BackupsController> BackupsController::create(std::unique_ptr<BackupService> service) {
    return std::shared_ptr<BackupsController>(new BackupsController(std::move(service)));
}

BackupsController::BusyScope::BusyScope(std::shared_ptr<BackupsController> model)
    : _model(std::move(model)) {
    ++_model->_busy;
    emit _model->changed();
}

BackupsController::BusyScope::~BusyScope() {
    --_model->_busy;
    emit _model->changed();
}

QCoro::Task<bool> BackupsController::load() {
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
        co_return id ? CreateOutcome::created : CreateOutcome::signInFailed;
    } catch (const LocalDatabaseFileNotFound&) {
        co_return CreateOutcome::noLocalFile;
    } catch (const std::exception& error) {
        qCWarning(lcBackups) << "The manual backup failed:" << error.what();
        co_return CreateOutcome::failed;
    }
}

QCoro::Task<bool> BackupsController::deleteBackup(QString fileId) {
    const BusyScope busy(shared_from_this());
    co_return co_await _service->deleteBackup(fileId);
}
