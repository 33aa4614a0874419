/*
 * Takes copies of the store file, keeps them in a folder, on Google Drive or both, and puts a
 * chosen copy back. takeSnapshot writes the folder's copy on a worker thread, rotates the folder,
 * then uploads; each outcome goes to the preferences, which the due and attention checks read
 * back. A restore leaves a verified candidate beside the store, and confirmRestore renames it to
 * the pending path. applyPendingRestore has to run before the store is opened, since it replaces
 * the file itself. _taking admits one takeSnapshot at a time and holds back the replacement of the
 * Drive client.
 */
#include "services/shop_backup_service.h"

#include "services/google_drive_service.h"
#include "services/worker_thread.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcShopBackup, "ShopBackupService")

namespace {

const QString folderKey = QStringLiteral("shop_backup/folder");
const QString lastSuccessKey = QStringLiteral("shop_backup/last_success");
const QString lastFailureKey = QStringLiteral("shop_backup/last_failure");
const QString driveKey = QStringLiteral("shop_backup/drive");
const QString lastDriveFailureKey = QStringLiteral("shop_backup/last_drive_failure");

// 24 × 60 × 60 × 1000.
constexpr qint64 dayMs = 86'400'000;
constexpr qint64 attentionAfterDays = 7;

// Tasks are named before they are awaited: a temporary (a worker's function) inside a co_await
// expression is not safe with g++ 12.

// What a kill during a snapshot may leave in the folder: never a copy's name, only these.
const QString unfinishedPattern = QStringLiteral("tienda_en_curso_*.part");

void removeUnfinished(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({unfinishedPattern}, QDir::Files)) {
        removeWithSideFiles(dir.filePath(name));
    }
}

// Uses no member of the service, because it runs on a worker thread as well as on the caller's.
// The name is built in a callback since it carries the sales count, which is known only once the
// contents have been read.
StoreSnapshot snapshotInto(const QString& livePath, const QString& folder, ShopSnapshotKind kind,
                           const std::atomic<bool>* stop) {
    removeUnfinished(folder);
    const QDateTime now = QDateTime::currentDateTime();
    return takeStoreSnapshot(
        livePath, folder,
        [&](const StoreContents& contents) {
            return ShopSnapshotName{now, kind, contents.sales}.fileName();
        },
        stop);
}

// Precondition: the path ends in a name that ShopSnapshotName::parse accepts, as the result is
// dereferenced without a test.
ShopCopy copyOf(const StoreSnapshot& snapshot) {
    return {snapshot.path, *ShopSnapshotName::parse(QFileInfo(snapshot.path).fileName()), snapshot.size};
}

// Names hold whole seconds, so two copies may tie; the stable sort leaves those in the order they
// came.
void newestFirst(std::vector<ShopCopy>& copies) {
    std::stable_sort(copies.begin(), copies.end(), [](const ShopCopy& a, const ShopCopy& b) {
        return a.name.localTime > b.name.localTime;
    });
}

// The names are gathered in the order of the copies, so the returned positions index the same
// vector; the caller must not reorder it before using them.
std::vector<std::size_t> beyondRotation(const std::vector<ShopCopy>& copies) {
    std::vector<ShopSnapshotName> names;
    for (const ShopCopy& copy : copies) {
        names.push_back(copy.name);
    }
    return snapshotsBeyondRotation(names);
}

} // namespace

ShopBackupService::ShopBackupService(QString livePath, Preferences preferences, SignInTimeLimits limits,
                                     Describe describe)
    : _livePath(std::move(livePath))
    , _preferences(std::move(preferences))
    , _limits(limits)
    , _describe(std::move(describe)) {
    // Calling an empty std::function throws, so a missing describer is replaced here and the
    // record functions can call it unconditionally. The second handler covers exceptions that do
    // not derive from std::exception.
    if (!_describe) {
        _describe = [](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                return QString::fromStdString(error.what());
            } catch (...) {
                return QStringLiteral("unknown failure");
            }
        };
    }
}

// Defined here, where GoogleDriveService is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the client.
ShopBackupService::~ShopBackupService() = default;

QString ShopBackupService::folder() const {
    return _preferences.open()->value(folderKey).toString();
}

void ShopBackupService::setFolder(const QString& folder) {
    const auto settings = _preferences.open();
    if (folder.isEmpty()) {
        settings->remove(folderKey);
    } else {
        // Made absolute so that a later change of working directory does not move it, and cleaned
        // so that one spelling is kept: "/media/usb/../usb/copias/" becomes "/media/usb/copias".
        settings->setValue(folderKey, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    }
}

std::optional<QDateTime> ShopBackupService::lastSuccess() const {
    bool isNumber = false;
    // A missing key and a value that is not a number both leave isNumber false, and so both read
    // as no success yet.
    const qint64 ms = _preferences.open()->value(lastSuccessKey).toLongLong(&isNumber);
    if (!isNumber) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

bool ShopBackupService::isDriveOn() const {
    return _preferences.open()->value(driveKey, false).toBool();
}

void ShopBackupService::setDriveOn(bool on) {
    _preferences.open()->setValue(driveKey, on);
}

GoogleDriveService& ShopBackupService::drive() {
    // The first call makes the client. A pending reload waits while _taking is set, because
    // _upload holds a reference to the client across its waits and reaches this method again
    // through driveCopies. A reference from here holds only until a later call replaces the
    // client.
    if (!_drive || (_reloadPending && !_taking)) {
        _reloadPending = false;
        _makeDrive();
    }
    return *_drive;
}

void ShopBackupService::reloadGoogleSettings() {
    // A copy under way may be waiting on the client: it is replaced once nothing uses it.
    _reloadPending = true;
}

void ShopBackupService::_makeDrive() {
    _drive = std::make_unique<GoogleDriveService>(GoogleSettings::read(_preferences), _limits,
                                                  QString::fromLatin1(driveFolderName));
}

QString ShopBackupService::lastFailure() const {
    return _preferences.open()->value(lastFailureKey).toString();
}

QString ShopBackupService::lastDriveFailure() const {
    return _preferences.open()->value(lastDriveFailureKey).toString();
}

void ShopBackupService::recordFailure(std::exception_ptr failure) {
    _preferences.open()->setValue(lastFailureKey, _describe(failure));
}

void ShopBackupService::recordDriveFailure(std::exception_ptr failure) {
    _preferences.open()->setValue(lastDriveFailureKey, _describe(failure));
}

void ShopBackupService::_folderAnswered() {
    _preferences.open()->remove(lastFailureKey);
}

void ShopBackupService::_recordSuccess() {
    // Kept as milliseconds since the epoch, the form lastSuccess parses, so a change of time zone
    // does not shift it.
    _preferences.open()->setValue(lastSuccessKey, QDateTime::currentMSecsSinceEpoch());
}

bool ShopBackupService::isDueAtStart(const QDateTime& now) const {
    if (!hasDestination()) {
        return false;
    }
    const std::optional<QDateTime> last = lastSuccess();
    // Counts elapsed time, not calendar days: 23 h 59 min after the last success is 86,340,000 ms
    // and not yet due, 24 h is. A last success later than now gives a negative difference and is
    // not due.
    return !last || last->msecsTo(now) >= dayMs;
}

bool ShopBackupService::isDueAtClose(const QDateTime& now) const {
    if (!hasDestination()) {
        return false;
    }
    const std::optional<QDateTime> last = lastSuccess();
    // Compares local calendar days, unlike the check at start: a success at 23:50 and a close at
    // 00:10 are 20 minutes apart, yet a copy is due. Both sides are converted, as lastSuccess is
    // in UTC.
    return !last || last->toLocalTime().date() != now.toLocalTime().date();
}

// Does not ask for a destination, so a shop that has sales and never chose one is told too. With a
// success on record the store is not read; the limit is then 7 × 86,400,000 = 604,800,000 ms.
bool ShopBackupService::needsAttention(const QDateTime& now) const {
    const std::optional<QDateTime> last = lastSuccess();
    if (last) {
        return last->msecsTo(now) >= attentionAfterDays * dayMs;
    }
    try {
        return storeHasSales(_livePath);
    } catch (const std::exception& error) {
        // A store that cannot be read raises no alert here, only a line in the log.
        qCWarning(lcShopBackup) << "Cannot tell whether the store has sales:" << error.what();
        return false;
    }
}

std::vector<ShopCopy> ShopBackupService::localCopies() const {
    std::vector<ShopCopy> copies;
    const QString chosen = folder();
    if (chosen.isEmpty()) {
        return copies;
    }
    const QDir dir(chosen);
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("tienda_*.db")}, QDir::Files)) {
        // The wildcard is only a first sieve. A file such as "tienda_copia.db" passes it but does
        // not parse, so it is neither listed nor offered to the rotation, which deletes files.
        if (const std::optional<ShopSnapshotName> name = ShopSnapshotName::parse(file.fileName())) {
            copies.push_back({file.absoluteFilePath(), *name, file.size()});
        }
    }
    newestFirst(copies);
    return copies;
}

// Drive files are known by id, so location carries the id that the download and the deletion need.
// Names that do not parse are skipped, which keeps other files in that folder out of the rotation.
QCoro::Task<std::vector<ShopCopy>> ShopBackupService::driveCopies() {
    std::vector<DriveFileInfo> files;
    try {
        files = co_await drive().listBackups();
    } catch (const DriveError& error) {
        throw ShopDriveError(error.refusedTheAccount(), error.what());
    }
    std::vector<ShopCopy> copies;
    for (const DriveFileInfo& file : files) {
        if (const std::optional<ShopSnapshotName> name = ShopSnapshotName::parse(file.name)) {
            copies.push_back({file.id, *name, file.size});
        }
    }
    newestFirst(copies);
    co_return copies;
}

void ShopBackupService::_rotate(const QString& chosen) {
    // The owner may have chosen another folder while the snapshot was being written. localCopies
    // reads the current folder, so going on would delete copies from one that did not receive the
    // new copy.
    if (chosen != folder()) {
        return;
    }
    const std::vector<ShopCopy> copies = localCopies();
    for (const std::size_t position : beyondRotation(copies)) {
        if (!QFile::remove(copies[position].location)) {
            // Left for the next rotation.
            qCWarning(lcShopBackup) << "Cannot remove an old copy" << copies[position].location;
        }
    }
}

QString ShopBackupService::_stagingFolder() const {
    return QFileInfo(_livePath).absolutePath();
}

// The folder comes first so that the Drive can reuse its file. Both destinations are read once,
// before the first wait, so a change made meanwhile does not redirect this snapshot.
QCoro::Task<> ShopBackupService::takeSnapshot(ShopSnapshotKind kind) {
    const QString chosen = folder();
    const bool toDrive = isDriveOn();
    if (chosen.isEmpty() && !toDrive) {
        throw StoreCopyError(StoreCopyError::Reason::folderMissing,
                             "No destination is chosen for the copies");
    }
    // Nothing is awaited between this test and setting the flag, so two calls on the GUI thread
    // cannot both get past it.
    if (_taking) {
        throw StoreCopyError(StoreCopyError::Reason::failed, "A snapshot is already under way");
    }
    _taking = true;
    // A stop left over from an earlier snapshot must not end this one.
    _stop = false;
    // Clears the flag however the coroutine ends, by return or by exception; otherwise one failure
    // would refuse every later snapshot. It refers to a member, so the service must outlive the
    // coroutine.
    struct NotTaking {
        bool& taking;
        ~NotTaking() { taking = false; }
    } notTaking{_taking};

    std::optional<StoreSnapshot> snapshot;
    std::exception_ptr localFailure;
    if (!chosen.isEmpty()) {
        try {
            // The worker gets copies of the paths and shares only _stop, through its address, so
            // the service must stay alive until the worker ends.
            QFuture<StoreSnapshot> taking =
                onWorkerThread<StoreSnapshot>([live = _livePath, chosen, kind, stop = &_stop] {
                    return snapshotInto(live, chosen, kind, stop);
                });
            snapshot = co_await taking;
            _folderAnswered();
            // Runs only after the new copy is in place, so a failed snapshot costs no older copy.
            _rotate(chosen);
        } catch (const StoreCopyError& error) {
            // Stopping ends the whole call, the Drive's part included.
            if (error.reason() == StoreCopyError::Reason::stopped) {
                throw;
            }
            localFailure = std::current_exception();
            recordFailure(localFailure);
            // With the Drive on, the failure is held until the end. snapshot is still empty then,
            // which makes the Drive's part take a copy of its own.
            if (!toDrive) {
                throw;
            }
        }
    }

    std::exception_ptr driveFailure;
    if (toDrive) {
        // The Drive gets the folder's copy, or one taken beside the store for it alone and removed after.
        bool staged = false;
        try {
            if (!snapshot) {
                staged = true;
                QFuture<StoreSnapshot> taking = onWorkerThread<StoreSnapshot>(
                    [live = _livePath, staging = _stagingFolder(), kind, stop = &_stop] {
                        return snapshotInto(live, staging, kind, stop);
                    });
                snapshot = co_await taking;
            }
            co_await _upload(*snapshot);
            _preferences.open()->remove(lastDriveFailureKey);
        } catch (const StoreCopyError& error) {
            if (error.reason() == StoreCopyError::Reason::stopped) {
                throw;
            }
            driveFailure = std::current_exception();
        } catch (...) {
            driveFailure = std::current_exception();
        }
        // snapshot is empty when the staged copy itself failed. The folder's copy is not touched,
        // since staged is false whenever the Drive reused it.
        if (staged && snapshot) {
            QFile::remove(snapshot->path);
        }
        if (driveFailure) {
            recordDriveFailure(driveFailure);
        }
    }
    // One destination is enough for a success. If the folder fails and the Drive takes the copy,
    // the success time moves on, the folder's failure stays recorded and the call still throws it.
    const bool folderGotIt = !chosen.isEmpty() && !localFailure;
    const bool driveGotIt = toDrive && !driveFailure;
    if (folderGotIt || driveGotIt) {
        _recordSuccess();
    }
    // When both fail, the caller gets the folder's failure; the Drive's is found only in the
    // preferences.
    if (localFailure) {
        std::rethrow_exception(localFailure);
    }
    if (driveFailure) {
        std::rethrow_exception(driveFailure);
    }
}

// The snapshot is taken by value, so the coroutine keeps its own through every wait. The file goes
// up under its local name, because driveCopies recovers time, kind and sales by parsing that name.
QCoro::Task<> ShopBackupService::_upload(StoreSnapshot snapshot) {
    GoogleDriveService& client = drive();
    const QString name = QFileInfo(snapshot.path).fileName();
    std::optional<QString> id;
    try {
        id = co_await client.uploadBackup(snapshot.path, name);
    } catch (const DriveError& error) {
        throw ShopDriveError(error.refusedTheAccount(), error.what());
    }
    if (!id) {
        throw ShopDriveError(true, "Nobody could sign in to Google");
    }
    // The rotation of the Drive's copies; a deletion that fails is left for the next one.
    const std::vector<ShopCopy> copies = co_await driveCopies();
    for (const std::size_t position : beyondRotation(copies)) {
        co_await client.deleteBackup(copies[position].location);
    }
}

// Blocks until the copy is written and needs no event loop. It records any exception, not only a
// StoreCopyError, before passing it on.
ShopCopy ShopBackupService::takeSnapshotHere(ShopSnapshotKind kind) {
    const QString chosen = folder();
    if (chosen.isEmpty()) {
        throw StoreCopyError(StoreCopyError::Reason::folderMissing, "No folder is chosen for the copies");
    }
    ShopCopy copy;
    try {
        copy = copyOf(snapshotInto(_livePath, chosen, kind, nullptr));
    } catch (...) {
        recordFailure(std::current_exception());
        throw;
    }
    _folderAnswered();
    _recordSuccess();
    _rotate(chosen);
    return copy;
}

QString ShopBackupService::_folderForBeforeRestore() const {
    const QString chosen = folder();
    // A chosen folder that is not there now, such as an unplugged disk, does not hold up a
    // restore: the copy goes beside the store.
    return chosen.isEmpty() || !QFileInfo(chosen).isDir() ? QFileInfo(_livePath).absolutePath() : chosen;
}

QCoro::Task<RestoreCandidate> ShopBackupService::prepareRestore(QString source) {
    const QString candidate = restoreCandidatePath(_livePath);
    QFuture<bool> copying = onWorkerThread<bool>([source, candidate] {
        copyFileDurably(source, candidate);
        return true;
    });
    co_await copying;
    co_return co_await _verifyCandidate();
}

QCoro::Task<RestoreCandidate> ShopBackupService::prepareRestoreFromDrive(QString fileId) {
    const QString candidate = restoreCandidatePath(_livePath);
    // The download has a name of its own and takes the candidate's only when complete, so a broken
    // transfer never stands at the candidate path. Each failure up to the rename removes it.
    const QString download = candidate + QStringLiteral(".descarga");
    bool downloaded = false;
    try {
        downloaded = co_await drive().downloadBackup(fileId, download);
    } catch (const DriveError& error) {
        QFile::remove(download);
        throw ShopDriveError(error.refusedTheAccount(), error.what());
    }
    if (!downloaded) {
        QFile::remove(download);
        throw ShopDriveError(false, "The copy could not be downloaded");
    }
    try {
        renameDurably(download, candidate);
    } catch (...) {
        QFile::remove(download);
        throw;
    }
    co_return co_await _verifyCandidate();
}

QCoro::Task<RestoreCandidate> ShopBackupService::_verifyCandidate() {
    const QString candidate = restoreCandidatePath(_livePath);
    QFuture<RestoreCandidate> verifying = onWorkerThread<RestoreCandidate>([candidate, live = _livePath] {
        try {
            // The initialisers run left to right, so the live store is read only after the
            // candidate has verified. A failure of either removes the candidate.
            RestoreCandidate prepared{candidate, verifyStoreCopy(candidate), readStoreContents(live)};
            return prepared;
        } catch (...) {
            removeWithSideFiles(candidate);
            throw;
        }
    });
    co_return co_await verifying;
}

void ShopBackupService::discardRestore() {
    removeWithSideFiles(restoreCandidatePath(_livePath));
}

// Keeping the present store comes before the rename, so a pending restore exists only once there
// is a copy to go back to. The rename is the step that commits; the live file itself stays in
// place until applyPendingRestore.
QCoro::Task<> ShopBackupService::confirmRestore() {
    const QString candidate = restoreCandidatePath(_livePath);
    const QString beforeFolder = _folderForBeforeRestore();
    try {
        QFuture<StoreSnapshot> keeping = onWorkerThread<StoreSnapshot>([live = _livePath, beforeFolder] {
            return snapshotInto(live, beforeFolder, ShopSnapshotKind::beforeRestore, nullptr);
        });
        co_await keeping;
        // Only a copy that went into the chosen folder clears that folder's failure; one placed
        // beside the store says nothing about it.
        if (beforeFolder == folder()) {
            _folderAnswered();
        }
        renameDurably(candidate, pendingRestorePath(_livePath));
    } catch (...) {
        discardRestore();
        throw;
    }
}

QString restoreCandidatePath(const QString& livePath) {
    return livePath + QStringLiteral(".restaurar");
}

QString pendingRestorePath(const QString& livePath) {
    // Both names extend the store's own path, so "tienda.db" gives "tienda.db.restaurar" and then
    // "tienda.db.restaurar-al-abrir". Staying in one directory lets a plain rename move the file
    // between the stages.
    return livePath + QStringLiteral(".restaurar-al-abrir");
}

bool applyPendingRestore(const QString& livePath) {
    const QString candidate = restoreCandidatePath(livePath);
    // A candidate still here was never confirmed, as confirmRestore renames it away, so it is
    // dropped at every start.
    removeWithSideFiles(candidate);
    QFile::remove(candidate + QStringLiteral(".part"));
    QFile::remove(candidate + QStringLiteral(".descarga"));
    const QString pending = pendingRestorePath(livePath);
    if (!QFileInfo::exists(pending)) {
        return false;
    }
    try {
        // Verified again because the file has lain on disk since it was confirmed, and before
        // anything of the live store is removed.
        verifyStoreCopy(pending);
    } catch (const StoreCopyError& error) {
        qCWarning(lcShopBackup) << "The pending restore is not applied:" << error.what();
        removeWithSideFiles(pending);
        return false;
    }
    for (const char* suffix : sqliteSideFileSuffixes) {
        const QString side = livePath + QLatin1String(suffix);
        // A side file that cannot be removed stops the restore before the rename, with the pending
        // copy still in place for a later start.
        if (QFileInfo::exists(side) && !QFile::remove(side)) {
            throw StoreCopyError(StoreCopyError::Reason::readOnly,
                                 "Cannot remove " + side.toStdString() + " before the restore");
        }
    }
    // The rename also uses up the pending file, so the next start finds none and a restore is
    // applied once.
    renameDurably(pending, livePath);
    qCInfo(lcShopBackup) << "The store was replaced by the restored copy";
    return true;
}
