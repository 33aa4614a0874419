#pragma once

#include "services/backup_service.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class BackupsController;
class GoogleAccountController;
class ListScreenBody;
class QAction;
class QPushButton;
class QVBoxLayout;

// The backups of the local inventory database in Google Drive: the "Cuenta de Google" line, automatic and
// manual backups, each of which can be restored over the local file or deleted, and a button that makes a
// manual backup. The page has
// a backup service of its own, through its model.
class BackupsPage : public Screen {
    Q_OBJECT

public:
    explicit BackupsPage(Shell shell, QWidget* parent = nullptr);
    ~BackupsPage() override;

protected:
    void firstFrameShown() override;

private:
    QCoro::Task<> _loadBackups();
    QCoro::Task<> _createManualBackup();
    QCoro::Task<> _deleteBackup(BackupInfo backup);
    QCoro::Task<> _restoreBackup(BackupInfo backup);

    void _showModelState();
    void _showLists();
    QWidget* _buildSection(const QString& title, const std::vector<BackupInfo>& backups,
                           std::string_view icon, const QString& name);
    QWidget* _backupRow(const BackupInfo& backup);

    std::shared_ptr<BackupsController> _model;
    std::shared_ptr<GoogleAccountController> _account;
    ListScreenBody* _body;
    QWidget* _lists;
    QVBoxLayout* _listsLayout;
    QWidget* _busyLayer;
    QPushButton* _manualButton;
    QAction* _refresh;
    bool _showsLoading = true;
};

// A size in bytes as the page shows it: "1023 B", "1.5 KB", "1.0 MB"; nothing for no size.
QString formatBackupSize(std::optional<qint64> bytes);
// A creation time as the Drive gives it, in the computer's local time: "07/03/2024 14:05", or "Fecha
// desconocida".
QString formatBackupDate(const std::optional<QDateTime>& createdTime);
