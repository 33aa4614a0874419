#pragma once

#include "services/google_auth_client.h"
#include "services/google_settings.h"
#include "services/google_sign_in.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// One file of the backup folder.
struct DriveFileInfo {
    QString id;
    QString name;
    std::optional<QDateTime> createdTime; // UTC, as the Drive reports it
    std::optional<qint64> size;           // none when the Drive gave none, or one that does not parse
};

// A Drive request that failed (transport, an HTTP error status) or answered something that is not what
// the Drive answers. Its message names the call and the cause, never a token.
class DriveError : public std::runtime_error {
public:
    explicit DriveError(const std::string& message, int httpStatus = 0)
        : std::runtime_error(message)
        , _httpStatus(httpStatus) {}

    // The HTTP status of the Drive's answer; 0 when there was none (no network, a transfer cut short).
    int httpStatus() const { return _httpStatus; }
    // Whether the Drive refused the account (401, 403) rather than failing on its own side.
    bool refusedTheAccount() const { return _httpStatus == 401 || _httpStatus == 403; }

private:
    int _httpStatus;
};

// The program's only link to Google Drive: it keeps the backups as files of one folder in the root of the
// user's drive, "brenlovan_backups" for the older catalogue store's and another for the shop's store, with
// the per-file scope (only files that this program created). Every operation signs in first (silently when
// it can, else in the browser); a refused sign-in gives the operation's empty answer. An access token that
// the Drive refuses (401) is renewed once, silently, and the call sent again before it counts as failed.
//
// listBackups, uploadBackup and the folder look-up let a failed request reach the caller (DriveError);
// downloadBackup and deleteBackup answer false instead, with one line on the console. The service must
// outlive the operations it runs.
class GoogleDriveService {
public:
    static constexpr const char* folderName = "brenlovan_backups";
    static constexpr const char* folderMimeType = "application/vnd.google-apps.folder";

    explicit GoogleDriveService(GoogleSettings settings, SignInTimeLimits limits = {},
                                QString folder = QString::fromLatin1(folderName));

    // Newest first: only the first page of the Drive's answer.
    QCoro::Task<std::vector<DriveFileInfo>> listBackups();
    // The new file's id. The file is streamed from disk as it is sent, never read whole; its length is
    // taken when the upload starts. An upload answered without an id is looked for in the folder by its
    // name before it counts as failed: the file may well be there.
    QCoro::Task<std::optional<QString>> uploadBackup(QString localFile, QString name);
    // True when the whole content was written to the destination (created or emptied first) and is on
    // disk. Chunks are written as they arrive; after a failure the destination keeps what was written.
    QCoro::Task<bool> downloadBackup(QString fileId, QString destination);
    // True when the Drive confirmed the deletion (a permanent one, not a move to the trash).
    QCoro::Task<bool> deleteBackup(QString fileId);
    // The signed-in account's e-mail, from Drive's about; none when nobody is signed in (never asks in
    // the browser) or the Drive does not tell it.
    QCoro::Task<std::optional<QString>> accountEmail();

    GoogleSignIn& signIn() { return _signIn; }

private:
    using Sender = std::function<QNetworkReply*(const GoogleAuthClient&)>;

    QCoro::Task<bool> _ensureSignedIn(bool interactive = true);
    // Sends what `send` makes as the signed-in account and waits for the answer; a 401 renews the token
    // silently and sends it once more. The reply belongs to the caller.
    QCoro::Task<QNetworkReply*> _call(Sender send);
    // The folder's id; none when sign-in failed. Looked up afresh every time, and made when missing.
    QCoro::Task<std::optional<QString>> _getOrCreateFolder();
    QUrl _url(const QString& relative) const;

    GoogleSettings _settings;
    QString _folder;
    QNetworkAccessManager _http;
    GoogleSignIn _signIn;
    std::optional<GoogleAuthClient> _drive; // built anew by every successful sign-in
    std::optional<GoogleAccount> _account;  // of the last sign-in attempt
};
