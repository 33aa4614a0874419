#pragma once

#include "minimarket/infrastructure/sqlite/store_snapshot.h"
#include "services/google_sign_in.h"
#include "services/preferences.h"
#include "services/shop_snapshot_rotation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GoogleDriveService;

// One copy of the shop's store in a destination.
struct ShopCopy {
    QString location; // the local file's path, or the Drive file's id
    ShopSnapshotName name;
    std::optional<qint64> size;
};

// The Drive could not take, list or give a copy. signInRefused: nobody could sign in (no client, consent
// refused, no keyring and no browser answer); otherwise Google's service failed or could not be reached.
class ShopDriveError : public std::runtime_error {
public:
    ShopDriveError(bool signInRefused, const std::string& message)
        : std::runtime_error(message)
        , _signInRefused(signInRefused) {}
    bool signInRefused() const { return _signInRefused; }

private:
    bool _signInRefused;
};

// The copy chosen for a restore, copied beside the live store and verified, with what the live store
// holds now.
struct RestoreCandidate {
    QString path;
    StoreContents copy;
    StoreContents live;
};

// Keeps the shop's own store, brenlo_minimarket.db, safe: verified snapshots taken on a worker thread with
// a connection of their own, put in the folder the owner chose and in the shop's Drive folder
// "brenlo_tienda" (beside the older store's "brenlovan_backups", which it never touches), and rotated in
// both; the time of the last good one and the last failure of each destination, kept in the preferences;
// and the restore of a copy, staged beside the live store and applied before the store opens
// (applyPendingRestore).
//
// One instance for the run, used on the GUI thread. Failures reach the caller as StoreCopyError.
class ShopBackupService {
public:
    static constexpr const char* driveFolderName = "brenlo_tienda";

    // Tells a failure in the words kept for the page (the program gives its Spanish sentences); by
    // default the failure's own message.
    using Describe = std::function<QString(std::exception_ptr)>;

    ShopBackupService(QString livePath, Preferences preferences, SignInTimeLimits limits = {},
                      Describe describe = {});
    ~ShopBackupService();

    QString livePath() const { return _livePath; }
    const Preferences& preferences() const { return _preferences; }

    // The folder chosen for the copies; empty when none was.
    QString folder() const;
    void setFolder(const QString& folder);
    // Whether the copies also go to Google Drive.
    bool isDriveOn() const;
    void setDriveOn(bool on);
    bool hasDestination() const { return !folder().isEmpty() || isDriveOn(); }
    // The run's Drive client for the shop's folder; made anew, once no copy is under way, after
    // reloadGoogleSettings (the Google settings changed).
    GoogleDriveService& drive();
    void reloadGoogleSettings();

    std::optional<QDateTime> lastSuccess() const; // UTC, of a copy that reached at least one destination
    // The Spanish sentence of the last failure of the folder, and of the Drive; each cleared by the next
    // success there.
    QString lastFailure() const;
    QString lastDriveFailure() const;
    void recordFailure(std::exception_ptr failure);
    void recordDriveFailure(std::exception_ptr failure);

    // A snapshot is due a few seconds after start-up: a destination is set and the last good snapshot
    // is a day old, or there is none.
    bool isDueAtStart(const QDateTime& now) const;
    // And at a normal close: a destination is set and none was taken on that local day.
    bool isDueAtClose(const QDateTime& now) const;
    // The main menu says so: no snapshot succeeded for 7 days, or none ever once the shop has sales.
    bool needsAttention(const QDateTime& now) const;

    // The program's copies in the chosen folder, newest first; none when the folder is unset or gone.
    std::vector<ShopCopy> localCopies() const;

    // The program's copies in the Drive folder, newest first. Throws ShopDriveError.
    QCoro::Task<std::vector<ShopCopy>> driveCopies();

    bool isTakingSnapshot() const { return _taking; }
    // Takes a snapshot on a worker thread into the chosen folder and uploads it to the Drive when that is
    // on (from a staging folder beside the store when no folder is chosen or it cannot be written), removes
    // the copies beyond the rotation in each, and records the outcome of each destination (a stopped
    // snapshot records nothing). Throws the first failure (a StoreCopyError or ShopDriveError), also when
    // the other destination got the copy.
    QCoro::Task<> takeSnapshot(ShopSnapshotKind kind);
    // The folder's part on the calling thread, for the close, when nothing else is left to run (the
    // Drive gets the copy of the next start).
    ShopCopy takeSnapshotHere(ShopSnapshotKind kind);
    // Asks a snapshot under way to stop (the program is closing).
    void stop() { _stop = true; }

    // Copies the file beside the live store on a worker thread and verifies it; a copy that fails
    // verification is removed and throws.
    QCoro::Task<RestoreCandidate> prepareRestore(QString source);
    // The same for a copy in the Drive, downloaded beside the live store first.
    QCoro::Task<RestoreCandidate> prepareRestoreFromDrive(QString fileId);
    // Removes a prepared copy that will not be restored.
    void discardRestore();
    // Takes the "antes de restaurar" snapshot of the live store (into the chosen folder, or beside the
    // store when none is), then makes the prepared copy the pending restore, which the next opening of
    // the store applies. Throws StoreCopyError; the prepared copy is then removed and nothing changes.
    QCoro::Task<> confirmRestore();

private:
    QString _folderForBeforeRestore() const;
    QString _stagingFolder() const;
    void _makeDrive();
    // A copy reached the chosen folder: its last failure no longer stands.
    void _folderAnswered();
    void _recordSuccess();
    void _rotate(const QString& folder);
    QCoro::Task<> _upload(StoreSnapshot snapshot);
    QCoro::Task<RestoreCandidate> _verifyCandidate();

    QString _livePath;
    Preferences _preferences;
    SignInTimeLimits _limits;
    Describe _describe;
    std::unique_ptr<GoogleDriveService> _drive;
    bool _reloadPending = false;
    bool _taking = false;
    std::atomic<bool> _stop = false;
};

// The prepared copy of a restore, and the copy that replaces the store at its next opening, both beside
// the live store.
QString restoreCandidatePath(const QString& livePath);
QString pendingRestorePath(const QString& livePath);

// Before the store opens: puts a pending restore in the live store's place by one rename (after
// removing the old store's log and index, which SQLite would otherwise apply to the new file), and
// removes what an interrupted restore left. A pending copy that no longer verifies is removed and the
// store left as it is. True when the store was replaced.
bool applyPendingRestore(const QString& livePath);
