#pragma once

#include "services/shop_backup_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

// The copies of the shop's store as the page "Respaldo de la tienda" shows them: the chosen folder and
// its copies, the last good copy, the last failure, and whether a copy or a restore is under way. It
// works through the run's ShopBackupService, which outlives it. Every failure ends as a Spanish sentence
// in lastFailure() (copies) or errorMessage() (restores); nothing escapes.
//
// Each operation keeps the model alive until it has finished, also when the page has closed meanwhile.
class ShopBackupController : public QObject, public std::enable_shared_from_this<ShopBackupController> {
    Q_OBJECT

public:
    static std::shared_ptr<ShopBackupController> create(ShopBackupService& service);

    QString folder() const { return _folder; }
    const std::vector<ShopCopy>& localCopies() const { return _localCopies; }
    bool isDriveOn() const { return _driveOn; }
    const std::vector<ShopCopy>& driveCopies() const { return _driveCopies; }
    bool isLoadingDrive() const { return _loadingDrive; }
    std::optional<QDateTime> lastSuccess() const { return _lastSuccess; }
    QString lastFailure() const { return _lastFailure; }
    QString lastDriveFailure() const { return _lastDriveFailure; }
    QString errorMessage() const { return _errorMessage; }
    bool isBusy() const { return _busy || _service.isTakingSnapshot(); }

    // Reads the folder, its copies and the last outcomes again.
    void load();
    // Lists the Drive's copies again, when the Drive is on; a failure is kept in lastDriveFailure().
    QCoro::Task<> loadDrive();
    void chooseFolder(const QString& folder);
    void setDriveOn(bool on);

    // "Respaldar ahora". True when a verified copy is in the folder.
    QCoro::Task<bool> backUpNow();
    // Copies the file beside the live store and verifies it; none when it cannot be restored
    // (errorMessage() says why).
    QCoro::Task<std::optional<RestoreCandidate>> prepareRestore(QString source);
    QCoro::Task<std::optional<RestoreCandidate>> prepareRestoreFromDrive(QString fileId);
    void discardRestore();
    // Keeps the live store as it is ("antes de restaurar") and makes the prepared copy the one that
    // replaces it when the store next opens. False when that failed; nothing changed then.
    QCoro::Task<bool> confirmRestore();

signals:
    void changed();

private:
    explicit ShopBackupController(ShopBackupService& service);

    ShopBackupService& _service;
    QString _folder;
    std::vector<ShopCopy> _localCopies;
    bool _driveOn = false;
    std::vector<ShopCopy> _driveCopies;
    bool _loadingDrive = false;
    std::optional<QDateTime> _lastSuccess;
    QString _lastFailure;
    QString _lastDriveFailure;
    QString _errorMessage;
    bool _busy = false;
};
