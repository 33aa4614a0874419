#pragma once

#include "services/backup_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InventoryService;
class OfflineDataService;

// The two services that keep the local inventory file open, which a restore holds off the file while it is
// replaced and then reloads.
struct LocalInventoryServices {
    OfflineDataService* data;
    InventoryService* inventory;
};

// The backups of the local inventory database as the backups page shows them: the automatic and the
// manual ones of the last load, whether a load is under way, and whether a backup is being made,
// deleted or restored. It works through a backup service of its own.
//
// Each operation keeps the model alive until it has finished, also when the page that started it has
// closed meanwhile: the work is done, only what the page would show is skipped.
class BackupsController : public QObject, public std::enable_shared_from_this<BackupsController> {
    Q_OBJECT

public:
    // signInFailed also covers the Drive refusing the account (401 after a renewed token, 403); failed is
    // any other failure: Google's service or the network.
    enum class CreateOutcome { created, signInFailed, noLocalFile, failed };
    // downloadFailed also covers a download that is not a sound copy of the store; abandoned: the caller
    // no longer wanted it once the download was in.
    enum class RestoreOutcome { restored, downloadFailed, notReplaced, abandoned };

    static std::shared_ptr<BackupsController> create(std::unique_ptr<BackupService> service);

    const std::vector<BackupInfo>& automaticBackups() const { return _automatic; }
    const std::vector<BackupInfo>& manualBackups() const { return _manual; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy > 0; }

    // Lists the Drive's backup folder again. False when the listing failed; the lists are then empty.
    QCoro::Task<bool> load();
    QCoro::Task<CreateOutcome> createManualBackup();
    // True when the Drive confirmed the deletion.
    QCoro::Task<bool> deleteBackup(QString fileId);
    // Downloads the backup beside the live file, checks it, and only then puts it in the live file's place
    // and reloads both services, so that every list they publish shows the restored data. The services
    // are asked for once the download is in; none means stop. Whatever happens, no downloaded file is
    // left behind, and unless the outcome is `restored` the live file and the services are as they were.
    QCoro::Task<RestoreOutcome>
    restoreBackup(QString fileId, std::function<std::optional<LocalInventoryServices>()> services);

signals:
    void changed();

private:
    explicit BackupsController(std::unique_ptr<BackupService> service);

    // Busy for as long as it lives.
    class BusyScope {
    public:
        explicit BusyScope(std::shared_ptr<BackupsController> model);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        std::shared_ptr<BackupsController> _model;
    };

    std::unique_ptr<BackupService> _service;
    std::vector<BackupInfo> _automatic;
    std::vector<BackupInfo> _manual;
    bool _loading = true;
    int _busy = 0;
};
