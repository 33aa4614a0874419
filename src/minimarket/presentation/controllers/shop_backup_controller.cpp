/*
 * Copies the backup service's state into members for the page and wraps the service's coroutines,
 * turning their exceptions into a log line and a stored failure. Backups and restores first take a
 * shared pointer to the model, then a BusyScope, and only then await the service. load() refreshes
 * the members and emits changed(); it runs when a BusyScope ends and after a Drive listing.
 */
#include "minimarket/presentation/controllers/shop_backup_controller.h"

#include "minimarket/presentation/formatters/backup_failure_sentence.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShopBackupController, "ShopBackupController")

namespace {

// Busy for as long as it lives; the model hears of both ends.
class BusyScope {
public:
    BusyScope(bool& busy, ShopBackupController& model)
        : _busy(busy)
        , _model(model) {
        _busy = true;
        emit _model.changed();
    }
    // The flag goes down before load(), because load() emits changed() and listeners reading
    // isBusy() at that moment must not find this flag still raised.
    ~BusyScope() {
        _busy = false;
        _model.load();
    }
    // A copy would lower the flag when destroyed, while the operation was still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& _busy;
    ShopBackupController& _model;
};

} // namespace

ShopBackupController::ShopBackupController(ShopBackupService& service)
    : _service(service) {
    load();
}

// The constructor is private, which std::make_shared cannot reach, hence the plain new. Shared
// ownership is required: the operations call shared_from_this(), which throws std::bad_weak_ptr on
// an object no shared_ptr owns.
std::shared_ptr<ShopBackupController> ShopBackupController::create(ShopBackupService& service) {
    return std::shared_ptr<ShopBackupController>(new ShopBackupController(service));
}

void ShopBackupController::load() {
    _folder = _service.folder();
    _localCopies = _service.localCopies();
    _driveOn = _service.isDriveOn();
    // load() never fetches the Drive's list, which is left to loadDrive(); it only empties it once
    // the Drive is off, so that old entries do not linger.
    if (!_driveOn) {
        _driveCopies.clear();
    }
    _lastSuccess = _service.lastSuccess();
    _lastFailure = _service.lastFailure();
    _lastDriveFailure = _service.lastDriveFailure();
    emit changed();
}

QCoro::Task<> ShopBackupController::loadDrive() {
    const auto self = shared_from_this();
    // A call made while a listing is under way returns at once and does not wait for that listing.
    if (!_service.isDriveOn() || _loadingDrive) {
        co_return;
    }
    _loadingDrive = true;
    emit changed();
    try {
        _driveCopies = co_await _service.driveCopies();
    } catch (const std::exception& error) {
        qCWarning(lcShopBackupController) << "Listing the Drive's copies failed:" << error.what();
        // Must come before load() below, which reads _lastDriveFailure back from the service.
        _service.recordDriveFailure(std::current_exception());
        _driveCopies.clear();
    }
    _loadingDrive = false;
    load();
}

void ShopBackupController::chooseFolder(const QString& folder) {
    _service.setFolder(folder);
    load();
}

void ShopBackupController::setDriveOn(bool on) {
    _service.setDriveOn(on);
    load();
}

QCoro::Task<bool> ShopBackupController::backUpNow() {
    const auto self = shared_from_this();
    // Declared after self so that it is destroyed first: its destructor still calls load() on the
    // model, which self keeps alive until then.
    const BusyScope busy(_busy, *this);
    try {
        co_await _service.takeSnapshot(ShopSnapshotKind::manual);
    } catch (const std::exception& error) {
        // The service kept the failure of each destination for the page.
        qCWarning(lcShopBackupController) << "The copy of the store failed:" << error.what();
        _errorMessage = backupFailureSentence(std::current_exception());
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<RestoreCandidate>> ShopBackupController::prepareRestore(QString source) {
    const auto self = shared_from_this();
    const BusyScope busy(_busy, *this);
    _errorMessage.clear();
    try {
        // Locals are destroyed before an awaiting caller resumes, so the caller finds the busy
        // flag already lowered and the state reloaded.
        co_return co_await _service.prepareRestore(source);
    } catch (const std::exception& error) {
        qCWarning(lcShopBackupController) << "The copy cannot be restored:" << error.what();
        _errorMessage = backupFailureSentence(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<RestoreCandidate>> ShopBackupController::prepareRestoreFromDrive(QString fileId) {
    const auto self = shared_from_this();
    const BusyScope busy(_busy, *this);
    _errorMessage.clear();
    try {
        co_return co_await _service.prepareRestoreFromDrive(fileId);
    } catch (const std::exception& error) {
        qCWarning(lcShopBackupController) << "The Drive's copy cannot be restored:" << error.what();
        _errorMessage = backupFailureSentence(std::current_exception());
        co_return std::nullopt;
    }
}

// Goes straight to the service, with no busy flag, no load() and no changed().
void ShopBackupController::discardRestore() {
    _service.discardRestore();
}

QCoro::Task<bool> ShopBackupController::confirmRestore() {
    const auto self = shared_from_this();
    const BusyScope busy(_busy, *this);
    _errorMessage.clear();
    try {
        co_await _service.confirmRestore();
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(lcShopBackupController) << "The restore was not prepared:" << error.what();
        _errorMessage = backupFailureSentence(std::current_exception());
        co_return false;
    }
}
