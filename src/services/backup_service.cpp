/*
 * Uploads copies of the live database file to the Drive and fetches them back. An upload checks
 * that the live file exists, copies it to a snapshot beside it and passes the snapshot's path to
 * the Drive service, whose file id or empty answer goes back to the caller. The automatic run puts
 * a due check before that path and, after it, stores the time and then deletes the surplus.
 * Listing sorts files by name prefix alone, so the prefix given at upload later decides what the
 * clean-up may delete.
 */
#include "services/backup_service.h"

#include "services/google_drive_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <stdexcept>
#include <utility>

namespace {

constexpr qint64 dayMs = 86'400'000;
constexpr qint64 dueAfterDays = 7;

const QString liveFileName = QStringLiteral("brenlo_local_inventory.db");
// Written into the name by checkAndRunAutoBackup and tested by listBackups. With another prefix
// here, automatic backups already on the Drive would count as manual and the clean-up would no
// longer reach them.
const QString autoPrefix = QStringLiteral("auto_");

// A copy of the live file made in one go, beside it: the program runs on one thread, so no write of the
// store can fall inside the copy, and the upload that streams it over many turns of the event loop sends
// one state of the file however the store changes meanwhile. Removed with the object.
std::unique_ptr<QTemporaryFile> snapshotOf(const QString& live) {
    QFile source(live);
    auto snapshot = std::make_unique<QTemporaryFile>(live + QStringLiteral(".snapshot-XXXXXX"));
    if (!source.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Cannot read the local database file: " +
                                 source.errorString().toStdString());
    }
    if (!snapshot->open()) {
        throw std::runtime_error("Cannot copy the local database file: " +
                                 snapshot->errorString().toStdString());
    }
    // Left uninitialised because only the bytes that a read has filled are written out.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        // A negative count is an error and 0 is the end of the file; taking the first for the
        // second would upload a cut-off copy.
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0) {
            throw std::runtime_error("Cannot read the local database file: " +
                                     source.errorString().toStdString());
        }
        if (read == 0) {
            break;
        }
        if (snapshot->write(buffer.constData(), read) != read) {
            throw std::runtime_error("Cannot copy the local database file: " +
                                     snapshot->errorString().toStdString());
        }
    }
    // The upload opens the snapshot again by its name, so bytes still buffered in this object must
    // reach the file first.
    if (!snapshot->flush()) {
        throw std::runtime_error("Cannot copy the local database file: " +
                                 snapshot->errorString().toStdString());
    }
    return snapshot;
}

// No stored value gives an empty result, which isAutoBackupDue counts as due. A value that is
// present but not an integer throws, so it is not mistaken for "never".
std::optional<qint64> storedLastAutoBackup(QSettings& settings) {
    const QVariant stored = settings.value(QLatin1String(lastAutoBackupKey));
    if (!stored.isValid()) {
        return std::nullopt;
    }
    bool isInteger = false;
    const qint64 milliseconds = stored.toLongLong(&isInteger);
    if (!isInteger) {
        throw std::runtime_error("The last automatic backup time is not an integer");
    }
    return milliseconds;
}

} // namespace

// 604,799,999 ms after the last backup the division gives 6, not due; one millisecond later it
// gives 7, due.
bool isAutoBackupDue(std::optional<qint64> lastAutoBackupMs, qint64 nowMs) {
    return !lastAutoBackupMs || (nowMs - *lastAutoBackupMs) / dayMs >= dueAfterDays;
}

QString zeroPadded(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// All fields but the year are padded to two digits, so with four-digit years names of one prefix
// sort as text in the order of their local times.
QString backupTimestamp(const QDateTime& localTime) {
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return QString::number(date.year()) + QLatin1Char('-') + zeroPadded(date.month()) + QLatin1Char('-') +
           zeroPadded(date.day()) + QLatin1Char('_') + zeroPadded(time.hour()) + QLatin1Char('-') +
           zeroPadded(time.minute()) + QLatin1Char('-') + zeroPadded(time.second());
}

BackupService::BackupService(std::unique_ptr<GoogleDriveService> drive, QString databasesFolder,
                             Preferences preferences)
    : _drive(std::move(drive))
    , _databasesFolder(std::move(databasesFolder))
    , _preferences(std::move(preferences)) {}

// Defined here, where GoogleDriveService is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
BackupService::~BackupService() = default;

QString BackupService::liveFilePath() const {
    return QDir(_databasesFolder).filePath(liveFileName);
}

QString BackupService::restoreTempPath() const {
    return liveFilePath() + QStringLiteral(".restore_tmp");
}

QCoro::Task<bool> BackupService::checkAndRunAutoBackup() {
    const std::optional<qint64> last = storedLastAutoBackup(*_preferences.open());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!isAutoBackupDue(last, now)) {
        co_return false;
    }
    const std::optional<QString> uploaded = co_await _uploadDb(
        autoPrefix + backupTimestamp(QDateTime::currentDateTime()) + QStringLiteral(".db"));
    // Nothing is stored after a refused sign-in, so the next check finds the backup still due.
    if (!uploaded) {
        co_return false;
    }
    const auto settings = _preferences.open();
    settings->setValue(QLatin1String(lastAutoBackupKey), now);
    // setValue() reports no write error itself; sync() forces the write so that status() can tell.
    // If it fails, the backup is already on the Drive, but the next check goes by the old time.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        throw std::runtime_error("Cannot store the time of the automatic backup");
    }
    // Runs after the time is stored, so a listing that throws here does not make the next check
    // upload again.
    co_await _cleanupAutoBackups();
    co_return true;
}

// Leaves the stored time alone and runs no clean-up, so a manual backup does not postpone the next
// automatic one.
QCoro::Task<std::optional<QString>> BackupService::createManualBackup() {
    co_return co_await _uploadDb(QStringLiteral("manual_") + backupTimestamp(QDateTime::currentDateTime()) +
                                 QStringLiteral(".db"));
}

QCoro::Task<std::optional<QString>> BackupService::_uploadDb(QString name) {
    const QString live = liveFilePath();
    if (!QFileInfo(live).isFile()) {
        throw LocalDatabaseFileNotFound();
    }
    // Held by the coroutine until the upload has ended, because the Drive service opens the file
    // by name, and does so again if it has to send twice.
    const std::unique_ptr<QTemporaryFile> snapshot = snapshotOf(live);
    co_return co_await _drive->uploadBackup(snapshot->fileName(), name);
}

QCoro::Task<> BackupService::_cleanupAutoBackups() {
    const BackupLists backups = co_await listBackups();
    // The list is newest first, so with 7 automatic backups indices 5 and 6, the two oldest, are
    // deleted.
    for (std::size_t surplus = keptAutomaticBackups; surplus < backups.automatic.size(); ++surplus) {
        // A deletion that fails is left for a later clean-up.
        co_await _drive->deleteBackup(backups.automatic[surplus].id);
    }
}

QCoro::Task<BackupLists> BackupService::listBackups() {
    BackupLists lists;
    for (DriveFileInfo& file : co_await _drive->listBackups()) {
        // Must be worked out before the next line moves the name away.
        const bool isAuto = file.name.startsWith(autoPrefix);
        BackupInfo backup{std::move(file.id), std::move(file.name), file.createdTime, file.size, isAuto};
        (isAuto ? lists.automatic : lists.manual).push_back(std::move(backup));
    }
    co_return lists;
}

QCoro::Task<bool> BackupService::deleteBackup(QString fileId) {
    co_return co_await _drive->deleteBackup(fileId);
}

QCoro::Task<std::optional<QString>> BackupService::downloadBackupToTemp(QString fileId) {
    const QString temp = restoreTempPath();
    if (!co_await _drive->downloadBackup(fileId, temp)) {
        // A refused sign-in returns before the file is opened, so this also clears a copy left by
        // an earlier download.
        QFile::remove(temp);
        co_return std::nullopt;
    }
    co_return temp;
}
