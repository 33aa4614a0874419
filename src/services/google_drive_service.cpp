/*
 * Carries out the backup folder's operations as HTTP requests to the Drive. Each public operation
 * signs in first, which sets up _drive, and gives an empty or false answer when that is refused.
 * Requests other than the download then go through _call, which renews the access token once on a
 * 401 and sends again. Helpers turn the finished reply into JSON or throw a DriveError: listing,
 * upload and the account query let it out, while deletion prints a failed answer and returns
 * false, as the download does with its own failures. _account and _drive are shared and replaced
 * at sign-in, so _call needs a successful sign-in before it.
 */
#include "services/google_drive_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcDrive, "GoogleDriveService")

namespace {

// A request with no progress for this long has failed.
constexpr auto transferTimeout = std::chrono::seconds(60);

// A reply is let go once its finished() has returned; one still under way is stopped first, so that it
// never reads an upload body that is gone.
struct DropReply {
    void operator()(QNetworkReply* reply) const {
        if (!reply->isFinished()) {
            reply->abort();
        }
        reply->deleteLater();
    }
};
using Reply = std::unique_ptr<QNetworkReply, DropReply>;

QNetworkRequest driveRequest(const QUrl& url) {
    QNetworkRequest request(url);
    // The token goes only where the request was sent.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// Query items carried exactly as given: QUrlQuery would take a "%xx" in a value as already encoded.
QUrlQuery exactQuery(std::initializer_list<std::pair<QString, QString>> items) {
    QUrlQuery query;
    for (const auto& [key, value] : items) {
        // Encodes the percent sign too: "a%20b" is sent as "a%2520b" and decodes to the text
        // given. A "+" goes out as "%2B", so it cannot be read as a space.
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return query;
}

// A text inside a quoted literal of the Drive's query language.
QString quotedLiteral(QString text) {
    // Backslashes are doubled first. In the other order the backslash put before a quote would
    // itself be doubled, and the quote would end the literal. "Bob's" becomes "Bob\'s".
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
}

QString failure(const char* call, const QString& cause) {
    return QStringLiteral("Drive %1 failed: %2").arg(QLatin1String(call), cause);
}

// The body of a finished reply; a failed transfer or an HTTP error status fails the call.
QByteArray answer(QNetworkReply& reply, const char* call) {
    // Qt reports HTTP error statuses here as well as broken transfers. The status passed on is 0
    // when no HTTP answer came at all.
    if (reply.error() != QNetworkReply::NoError) {
        throw DriveError(failure(call, reply.errorString()).toStdString(),
                         reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    }
    return reply.readAll();
}

// A failed transfer has already thrown inside answer(), so the error thrown here means that a
// reply came but its body is unusable. uploadBackup treats these two cases differently.
QJsonObject jsonAnswer(QNetworkReply& reply, const char* call) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer(reply, call), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw DriveError(failure(call, QStringLiteral("the answer is not a JSON object")).toStdString());
    }
    return document.object();
}

// A missing key and a value of another type both fail the call; an empty string passes.
QString requiredText(const QJsonObject& object, const QString& key, const char* call) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        throw DriveError(failure(call, QStringLiteral("a file without \"%1\"").arg(key)).toStdString());
    }
    return value.toString();
}

// Going through text accepts both forms: the string "2048" and the number 2048 give 2048. An
// absent or unreadable size is left empty and does not fail the whole listing.
std::optional<qint64> sizeOf(const QJsonValue& size) {
    if (size.isUndefined() || size.isNull()) {
        return std::nullopt;
    }
    bool parsed = false;
    const qint64 bytes = size.toVariant().toString().toLongLong(&parsed);
    return parsed ? std::optional<qint64>(bytes) : std::nullopt;
}

DriveFileInfo fileInfo(const QJsonObject& file) {
    DriveFileInfo info{requiredText(file, QStringLiteral("id"), "files.list"),
                       requiredText(file, QStringLiteral("name"), "files.list"), std::nullopt,
                       sizeOf(file.value(QStringLiteral("size")))};
    // Unlike the id and the name, the time may be missing: an absent value becomes an empty
    // string, which does not parse, and createdTime stays empty.
    const QDateTime created =
        QDateTime::fromString(file.value(QStringLiteral("createdTime")).toString(), Qt::ISODateWithMs);
    if (created.isValid()) {
        info.createdTime = created.toUTC();
    }
    return info;
}

QString idOf(QNetworkReply& reply, const char* call) {
    return requiredText(jsonAnswer(reply, call), QStringLiteral("id"), call);
}

void consoleLine(const QString& text) {
    std::cout << text.toStdString() << std::endl;
}

} // namespace

// _signIn is built from the member _settings, as the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so _settings must be declared before
// _signIn.
GoogleDriveService::GoogleDriveService(GoogleSettings settings, SignInTimeLimits limits, QString folder)
    : _settings(std::move(settings))
    , _folder(std::move(folder))
    , _signIn(_settings, limits) {
    // Set on the manager, so it holds for each request sent through _http; 60 seconds are passed
    // as 60000 milliseconds.
    _http.setTransferTimeout(int(std::chrono::milliseconds(transferTimeout).count()));
}

QUrl GoogleDriveService::_url(const QString& relative) const {
    QUrl root = _settings.apiRoot;
    // Without the closing slash, resolving would replace the last path segment: "/base" with
    // "drive/v3/files" gives "/drive/v3/files", whereas "/base/" gives "/base/drive/v3/files".
    if (!root.path().endsWith(QLatin1Char('/'))) {
        root.setPath(root.path() + QLatin1Char('/'));
    }
    return root.resolved(QUrl(relative));
}

// Tries the silent way first and falls back to the interactive sign-in only when the caller allows
// it. A refusal clears _account but leaves an earlier _drive in place, so callers must go by the
// returned value.
QCoro::Task<bool> GoogleDriveService::_ensureSignedIn(bool interactive) {
    std::optional<GoogleAccount> account = co_await _signIn.signInSilently();
    if (!account && interactive) {
        account = co_await _signIn.signIn();
    }
    _account = account;
    if (!account) {
        co_return false;
    }
    _drive.emplace(_http, account->authHeaders());
    co_return true;
}

// Callers name the task before awaiting it: a temporary (the sender) inside a co_await expression is not
// safe with g++ 12.
QCoro::Task<QNetworkReply*> GoogleDriveService::_call(Sender send) {
    // The sender may run twice, so it has to build a complete request with a fresh body each time
    // and keep what it needs by value.
    Reply reply(send(*_drive));
    co_await reply.get();
    // Other outcomes, network errors included, go back unexamined. The caller takes over the
    // released reply and checks it.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 401) {
        co_return reply.release();
    }
    qCInfo(lcDrive) << "The Drive refused the access token; it is renewed once";
    // Comes before the silent sign-in, which could otherwise answer with the token just refused.
    _signIn.forgetAccessToken();
    const std::optional<GoogleAccount> account = co_await _signIn.signInSilently();
    if (!account) {
        // Hands back the 401 reply itself, so the caller reports the refusal as an ordinary failed
        // call.
        co_return reply.release();
    }
    _drive.emplace(_http, account->authHeaders());
    // Sent with the renewed headers. A second 401 is returned as it is, which keeps this from
    // looping.
    Reply again(send(*_drive));
    co_await again.get();
    co_return again.release();
}

QCoro::Task<std::optional<QString>> GoogleDriveService::_getOrCreateFolder() {
    if (!co_await _ensureSignedIn()) {
        co_return std::nullopt;
    }
    QUrl listUrl = _url(QStringLiteral("drive/v3/files"));
    listUrl.setQuery(exactQuery(
        {{QStringLiteral("q"), QStringLiteral("name = '%1' and mimeType = '%2' and trashed = false")
                                   .arg(quotedLiteral(_folder), QString::fromLatin1(folderMimeType))},
         {QStringLiteral("spaces"), QStringLiteral("drive")}}));
    QCoro::Task<QNetworkReply*> listingCall =
        _call([listUrl](const GoogleAuthClient& drive) { return drive.send(driveRequest(listUrl), "GET"); });
    Reply listing(co_await listingCall);
    const QJsonArray folders = jsonAnswer(*listing, "files.list").value(QStringLiteral("files")).toArray();
    // If several folders carry the name, the first one listed is used. Folders in the bin are left
    // out by the query, so binning the folder leads to a new one.
    if (!folders.isEmpty()) {
        co_return requiredText(folders.first().toObject(), QStringLiteral("id"), "files.list");
    }

    // Reached only after a listing that succeeded and found nothing: a failed one has thrown
    // above, so a lost connection does not create a second folder.
    QNetworkRequest create = driveRequest(_url(QStringLiteral("drive/v3/files")));
    create.setHeader(QNetworkRequest::ContentTypeHeader,
                     QByteArrayLiteral("application/json; charset=UTF-8"));
    const QJsonObject metadata{{QStringLiteral("name"), _folder},
                               {QStringLiteral("mimeType"), QString::fromLatin1(folderMimeType)}};
    const QByteArray body = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    QCoro::Task<QNetworkReply*> createdCall =
        _call([create, body](const GoogleAuthClient& drive) { return drive.send(create, "POST", body); });
    Reply created(co_await createdCall);
    co_return idOf(*created, "files.create");
}

QCoro::Task<std::vector<DriveFileInfo>> GoogleDriveService::listBackups() {
    const std::optional<QString> folder = co_await _getOrCreateFolder();
    // A refused sign-in therefore looks to the caller the same as an empty folder.
    if (!folder) {
        co_return std::vector<DriveFileInfo>{};
    }
    QUrl url = _url(QStringLiteral("drive/v3/files"));
    // The descending order is a contract with BackupService, which keeps the first entries and
    // deletes those after them.
    url.setQuery(exactQuery({
        {QStringLiteral("q"),
         QStringLiteral("'%1' in parents and trashed = false").arg(quotedLiteral(*folder))},
        {QStringLiteral("orderBy"), QStringLiteral("createdTime desc")},
        {QStringLiteral("fields"), QStringLiteral("files(id,name,createdTime,size)")},
        {QStringLiteral("spaces"), QStringLiteral("drive")},
    }));
    QCoro::Task<QNetworkReply*> replyCall =
        _call([url](const GoogleAuthClient& drive) { return drive.send(driveRequest(url), "GET"); });
    Reply reply(co_await replyCall);
    std::vector<DriveFileInfo> files;
    for (const QJsonValue& file : jsonAnswer(*reply, "files.list").value(QStringLiteral("files")).toArray()) {
        files.push_back(fileInfo(file.toObject()));
    }
    co_return files;
}

QCoro::Task<std::optional<QString>> GoogleDriveService::uploadBackup(QString localFile, QString name) {
    const std::optional<QString> folder = co_await _getOrCreateFolder();
    if (!folder) {
        co_return std::nullopt;
    }
    QUrl url = _url(QStringLiteral("upload/drive/v3/files"));
    url.setQuery(exactQuery({{QStringLiteral("uploadType"), QStringLiteral("multipart")}}));
    const QByteArray metadataJson =
        QJsonDocument(
            QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("parents"), QJsonArray{*folder}}})
            .toJson(QJsonDocument::Compact);
    // Multipart upload: the metadata, then the content streamed from the file as the socket takes it.
    // Each sending has a body of its own, which goes with its reply.
    QCoro::Task<QNetworkReply*> replyCall = _call([url, metadataJson,
                                                   localFile](const GoogleAuthClient& drive) {
        auto body = std::make_unique<QHttpMultiPart>(QHttpMultiPart::RelatedType);
        // Made a child of the body, so the file is closed and deleted with it, also when opening
        // fails and the sender throws.
        auto* media = new QFile(localFile, body.get());
        if (!media->open(QIODevice::ReadOnly)) {
            // Leaves through _call, before the try block below, so it goes straight to the caller
            // and no second listing is made.
            throw DriveError(failure("files.create", media->errorString()).toStdString());
        }
        QHttpPart metadata;
        metadata.setHeader(QNetworkRequest::ContentTypeHeader,
                           QByteArrayLiteral("application/json; charset=UTF-8"));
        metadata.setBody(metadataJson);
        QHttpPart content;
        content.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        content.setBodyDevice(media);
        // The Drive expects the metadata as the first part of a related upload and the content as
        // the second.
        body->append(metadata);
        body->append(content);
        QNetworkReply* sent = drive.send(driveRequest(url), "POST", body.get());
        // Given to the reply only once that exists. The body must outlive the transfer, which
        // still reads from it after this function has returned.
        body.release()->setParent(sent);
        return sent;
    });
    Reply reply(co_await replyCall);
    try {
        co_return idOf(*reply, "files.create");
    } catch (const DriveError& error) {
        // A broken transfer or an HTTP error is passed on with its status. Only a successful reply
        // without a usable id goes on to the search by name.
        if (reply->error() != QNetworkReply::NoError) {
            throw;
        }
        qCWarning(lcDrive) << "The upload was answered without an id; the folder is listed again";
    }
    // The Drive took the content but its answer was lost or garbled: the file may be there.
    for (const DriveFileInfo& file : co_await listBackups()) {
        // Names made by BackupService carry the time to the second and the list is newest first,
        // so the first match is taken as the file just sent.
        if (file.name == name) {
            co_return file.id;
        }
    }
    throw DriveError(failure("files.create", QStringLiteral("the answer has no id")).toStdString());
}

QCoro::Task<bool> GoogleDriveService::downloadBackup(QString fileId, QString destination) {
    if (!co_await _ensureSignedIn()) {
        co_return false;
    }
    const GoogleAuthClient drive = *_drive;
    // Empty as long as nothing has gone wrong; the steps below run only while it is, so the first
    // cause is the one reported.
    QString failed;
    QFile file(destination);
    // Unbuffered, so a full disk shows at the write that hits it, and no bytes are left in QFile's
    // own buffer when fsync is called.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        QUrl url =
            _url(QStringLiteral("drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
        url.setQuery(exactQuery({{QStringLiteral("alt"), QStringLiteral("media")}}));
        // The download streams into the file as it comes, so it is not sent again on a 401: the token was
        // renewed by the sign-in just above.
        Reply reply(drive.send(driveRequest(url), "GET"));
        {
            // Each chunk goes to the file as it arrives. A write that fails stops the transfer (on the
            // next turn: the reply must not be aborted from inside its own signal).
            QObject writer;
            // The writer object limits the connection to this block. Once it is destroyed the
            // lambda, which refers to local variables, cannot run again, whether the block ends
            // normally or by an exception.
            QObject::connect(reply.get(), &QIODevice::readyRead, &writer, [&] {
                const QByteArray chunk = reply->readAll();
                if (failed.isEmpty() && file.write(chunk) != chunk.size()) {
                    failed = file.errorString();
                    QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
                }
            });
            co_await reply.get();
        }
        if (failed.isEmpty()) {
            // Bytes that arrived without being taken by the handler are still in the reply. They
            // are written only if the transfer ended without error.
            const QByteArray rest = reply->readAll();
            if (reply->error() != QNetworkReply::NoError) {
                failed = reply->errorString();
            } else if (file.write(rest) != rest.size()) {
                failed = file.errorString();
            } else if (::fsync(file.handle()) != 0) {
                // Called without an argument it describes the current errno, so no other call may
                // come between it and the fsync.
                failed = qt_error_string();
            }
        }
    } else {
        failed = file.errorString();
    }
    // What was written so far stays at the destination; removing it is left to the caller, as
    // BackupService::downloadBackupToTemp does.
    if (!failed.isEmpty()) {
        consoleLine(QStringLiteral("Download backup failed: ") + failed);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> GoogleDriveService::deleteBackup(QString fileId) {
    if (!co_await _ensureSignedIn()) {
        co_return false;
    }
    const QUrl url =
        _url(QStringLiteral("drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
    QCoro::Task<QNetworkReply*> replyCall =
        _call([url](const GoogleAuthClient& drive) { return drive.send(driveRequest(url), "DELETE"); });
    Reply reply(co_await replyCall);
    try {
        // Called only for the error it may throw; the body is not used. An HTTP error such as 404
        // for an id that no longer exists ends as false.
        answer(*reply, "files.delete");
    } catch (const DriveError& error) {
        consoleLine(QStringLiteral("Delete backup failed: ") + QString::fromStdString(error.what()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> GoogleDriveService::accountEmail() {
    // Passing false rules out the interactive sign-in, so asking for the address never prompts the
    // user.
    if (!co_await _ensureSignedIn(false)) {
        co_return std::nullopt;
    }
    QUrl url = _url(QStringLiteral("drive/v3/about"));
    // The Drive rejects about.get without a fields parameter, so this one is required.
    url.setQuery(exactQuery({{QStringLiteral("fields"), QStringLiteral("user(emailAddress)")}}));
    QCoro::Task<QNetworkReply*> replyCall =
        _call([url](const GoogleAuthClient& drive) { return drive.send(driveRequest(url), "GET"); });
    Reply reply(co_await replyCall);
    // A missing member yields an empty object or string at each step, so an answer without an
    // address ends as none; an answer that is not JSON throws.
    const QString email = jsonAnswer(*reply, "about.get")
                              .value(QStringLiteral("user"))
                              .toObject()
                              .value(QStringLiteral("emailAddress"))
                              .toString();
    co_return email.isEmpty() ? std::nullopt : std::optional<QString>(email);
}
