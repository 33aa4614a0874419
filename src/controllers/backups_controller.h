#pragma once

#include "services/backup_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

// The backups of the local inventory database as the backups page shows them: the automatic and the
// manual ones of the last load, whether a load is under way, and whether a backup is being made,
// deleted or restored. It works through a backup service of its own.
//
// Each operation keeps the model alive until it has finished, also when the page that started it has
// closed meanwhile: the work is done, only what the page would show is skipped.
class BackupsController : public QObject, public std::enable_shared_from_this<BackupsController> {
    Q_OBJECT

public:
    enum class CreateOutcome { created, signInFailed, noLocalFile, failed };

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
