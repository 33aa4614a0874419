#pragma once

#include "services/google_auth_client.h"
#include "services/google_settings.h"
#include "services/google_sign_in.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

// One file of the backup folder.
struct DriveFileInfo {
    QString id;
    QString name;
    std::optional<QDateTime> createdTime; // UTC, as the Drive reports it
    std::optional<qint64> size;           // a missing size counts as 0; one that does not parse as none
};

// A Drive request that failed (transport, an HTTP error status) or answered something that is not what
// the Drive answers. Its message names the call and the cause, never a token.
class DriveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's only link to Google Drive: it keeps the backups as files of one folder,
// "brenlovan_backups", in the root of the user's drive, with the per-file scope (only files that this
// program created). Every operation signs in first (silently when it can, else in the browser); a
// refused sign-in gives the operation's empty answer.
//
// listBackups, uploadBackup and the folder look-up let a failed request reach the caller (DriveError);
// downloadBackup and deleteBackup answer false instead, with one line on the console. The service must
// outlive the operations it runs.
class GoogleDriveService {
public:
    static constexpr const char* folderName = "brenlovan_backups";
    static constexpr const char* folderMimeType = "application/vnd.google-apps.folder";

    explicit GoogleDriveService(GoogleSettings settings, SignInTimeLimits limits = {});

    // Newest first: only the first page of the Drive's answer.
    QCoro::Task<std::vector<DriveFileInfo>> listBackups();
    // The new file's id. The file is streamed from disk as it is sent, never read whole; its length is
    // taken when the upload starts.
    QCoro::Task<std::optional<QString>> uploadBackup(QString localFile, QString name);
    // True when the whole content was written to the destination (created or emptied first) and is on
    // disk. Chunks are written as they arrive; after a failure the destination keeps what was written.
    QCoro::Task<bool> downloadBackup(QString fileId, QString destination);
    // True when the Drive confirmed the deletion (a permanent one, not a move to the trash).
    QCoro::Task<bool> deleteBackup(QString fileId);

private:
    QCoro::Task<bool> _ensureSignedIn();
    // The folder's id; none when sign-in failed. Looked up afresh every time, and made when missing.
    QCoro::Task<std::optional<QString>> _getOrCreateFolder();
    QUrl _url(const QString& relative) const;

    GoogleSettings _settings;
    QNetworkAccessManager _http;
    GoogleSignIn _signIn;
    std::optional<GoogleAuthClient> _drive; // built anew by every successful sign-in
    std::optional<GoogleAccount> _account;  // of the last sign-in attempt
};
