#pragma once

#include "services/shop_backup_service.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <memory>

class GoogleAccountController;
class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class ShopBackupController;

// "Respaldo de la tienda": where the copies of the shop's store go, the copies there (date and time,
// size, sales held, kind), the last good copy and the last failure, "Respaldar ahora", and the restore of
// a listed copy or of a file picked by hand. Shows its model and forwards the actions.
class ShopBackupPage : public Screen {
    Q_OBJECT

public:
    explicit ShopBackupPage(Shell shell, QWidget* parent = nullptr);
    ~ShopBackupPage() override;

protected:
    void firstFrameShown() override;

private:
    QCoro::Task<> _chooseFolder();
    QCoro::Task<> _backUpNow();
    QCoro::Task<> _restoreSelected();
    QCoro::Task<> _restoreFromFile();
    QCoro::Task<> _restoreDriveCopy();
    // From a local file, or from the Drive when `fromDrive` (then `source` is the file's id).
    QCoro::Task<> _restore(QString source, bool fromDrive);

    void _showModelState();
    void _showSelectionState();

    std::shared_ptr<ShopBackupController> _model;
    std::shared_ptr<GoogleAccountController> _account;
    QLabel* _warning;
    QLabel* _folderLabel;
    QLabel* _lastSuccessLabel;
    QLabel* _failureLabel;
    QTreeWidget* _copies;
    QPushButton* _chooseFolderButton;
    QPushButton* _backUpButton;
    QPushButton* _restoreButton;
    QPushButton* _restoreFileButton;
    QCheckBox* _driveOn;
    QLabel* _driveFailureLabel;
    QTreeWidget* _driveCopies;
    QPushButton* _restoreDriveButton;
};

// A size as "1,5 MB"; "—" for an unknown size.
QString formatCopySize(std::optional<qint64> bytes);
// "Automática", "Manual", "Antes de restaurar".
QString copyKindLabel(ShopSnapshotKind kind);
// What a restore of the copy will do, for its confirmation: what each holds and what is lost.
QString restoreComparison(const StoreContents& copy, const StoreContents& live);
