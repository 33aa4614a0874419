#pragma once

#include "services/preferences.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class GoogleDriveService;

// There is no live file to back up: none of its services has opened (and so made) it yet.
class LocalDatabaseFileNotFound : public std::runtime_error {
public:
    LocalDatabaseFileNotFound()
        : std::runtime_error("Local database file not found.") {}
};

// One backup of the local inventory database in the Drive's backup folder.
struct BackupInfo {
    QString id;
    QString name;
    std::optional<QDateTime> createdTime; // UTC
    std::optional<qint64> size;
    bool isAuto = false; // the name begins with "auto_"
};

// The backup folder split by kind, each list newest first as the Drive gave it.
struct BackupLists {
    std::vector<BackupInfo> automatic;
    std::vector<BackupInfo> manual; // every file whose name does not begin with "auto_"
};

// Backups of the local inventory database file, byte for byte, as files of the Drive's backup folder:
// an automatic one at start-up when the last is a week old (the five newest automatic ones are kept),
// manual ones on demand, and downloads beside the live file for a restore.
//
// It works on the file in the databases folder and keeps the time of the last automatic backup in the
// preferences, both given at construction. Failures of the Drive's listing and upload reach the caller;
// a refused sign-in gives each operation its empty answer.
class BackupService {
public:
    static constexpr int keptAutomaticBackups = 5;

    BackupService(std::unique_ptr<GoogleDriveService> drive, QString databasesFolder,
                  Preferences preferences);
    ~BackupService();

    // True when an automatic backup was uploaded. Due when none was ever made or the last one is 7 whole
    // days old; the time taken before the upload is stored once it succeeded, then the surplus automatic
    // backups are deleted.
    QCoro::Task<bool> checkAndRunAutoBackup();
    // The new backup's file id; none when sign-in failed.
    QCoro::Task<std::optional<QString>> createManualBackup();
    QCoro::Task<BackupLists> listBackups();
    QCoro::Task<bool> deleteBackup(QString fileId);
    // The path of the downloaded copy beside the live file; none when the download failed, and then no
    // partial copy is left behind.
    QCoro::Task<std::optional<QString>> downloadBackupToTemp(QString fileId);

    QString liveFilePath() const;
    QString restoreTempPath() const;

private:
    // Uploads the live file as it is on disk at the call; LocalDatabaseFileNotFound when there is none.
    QCoro::Task<std::optional<QString>> _uploadDb(QString name);
    QCoro::Task<> _cleanupAutoBackups();

    std::unique_ptr<GoogleDriveService> _drive;
    QString _databasesFolder;
    Preferences _preferences;
};

// The preference that holds the time of the last automatic backup, in milliseconds since the epoch.
inline constexpr const char* lastAutoBackupKey = "last_auto_backup";

// Whether an automatic backup is due: none was ever made, or 7 or more whole days (truncated toward zero)
// went by since the last one. A time in the future (a clock set back) is not due.
bool isAutoBackupDue(std::optional<qint64> lastAutoBackupMs, qint64 nowMs);

// The local date and time as a backup name carries it: 2024-03-07_09-05-01.
QString backupTimestamp(const QDateTime& localTime);

// The number in decimal, padded on the left with "0" to at least two characters.
QString zeroPadded(int number);
