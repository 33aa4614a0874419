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

const QString folderQuery = QStringLiteral(
    "name = 'brenlovan_backups' and mimeType = 'application/vnd.google-apps.folder' and trashed = false");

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
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return query;
}

// A text inside a quoted literal of the Drive's query language.
QString quotedLiteral(QString text) {
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\''), QLatin1String("\\'"));
}

QString failure(const char* call, const QString& cause) {
    return QStringLiteral("Drive %1 failed: %2").arg(QLatin1String(call), cause);
}

// The body of a finished reply; a failed transfer or an HTTP error status fails the call.
QByteArray answer(QNetworkReply& reply, const char* call) {
    if (reply.error() != QNetworkReply::NoError) {
        throw DriveError(failure(call, reply.errorString()).toStdString());
    }
    return reply.readAll();
}

QJsonObject jsonAnswer(QNetworkReply& reply, const char* call) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer(reply, call), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw DriveError(failure(call, QStringLiteral("the answer is not a JSON object")).toStdString());
    }
    return document.object();
}

QString requiredText(const QJsonObject& object, const QString& key, const char* call) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        throw DriveError(failure(call, QStringLiteral("a file without \"%1\"").arg(key)).toStdString());
    }
    return value.toString();
}

std::optional<qint64> sizeOf(const QJsonValue& size) {
    if (size.isUndefined() || size.isNull()) {
        return 0;
    }
    bool parsed = false;
    const qint64 bytes = size.toVariant().toString().toLongLong(&parsed);
    return parsed ? std::optional<qint64>(bytes) : std::nullopt;
}

DriveFileInfo fileInfo(const QJsonObject& file) {
    DriveFileInfo info{requiredText(file, QStringLiteral("id"), "files.list"),
                       requiredText(file, QStringLiteral("name"), "files.list"), std::nullopt,
                       sizeOf(file.value(QStringLiteral("size")))};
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

GoogleDriveService::GoogleDriveService(GoogleSettings settings, SignInTimeLimits limits)
    : _settings(std::move(settings))
    , _signIn(_settings, limits) {
    _http.setTransferTimeout(int(std::chrono::milliseconds(transferTimeout).count()));
}

QUrl GoogleDriveService::_url(const QString& relative) const {
    QUrl root = _settings.apiRoot;
    if (!root.path().endsWith(QLatin1Char('/'))) {
        root.setPath(root.path() + QLatin1Char('/'));
    }
    return root.resolved(QUrl(relative));
}

QCoro::Task<bool> GoogleDriveService::_ensureSignedIn() {
    std::optional<GoogleAccount> account = co_await _signIn.signInSilently();
    if (!account) {
        account = co_await _signIn.signIn();
    }
    _account = account;
    if (!account) {
        co_return false;
    }
    _drive.emplace(_http, account->authHeaders());
    co_return true;
}

QCoro::Task<std::optional<QString>> GoogleDriveService::_getOrCreateFolder() {
    if (!co_await _ensureSignedIn()) {
        co_return std::nullopt;
    }
    const GoogleAuthClient drive = *_drive;
    QUrl listUrl = _url(QStringLiteral("drive/v3/files"));
    listUrl.setQuery(exactQuery(
        {{QStringLiteral("q"), folderQuery}, {QStringLiteral("spaces"), QStringLiteral("drive")}}));
    Reply listing(drive.send(driveRequest(listUrl), "GET"));
    co_await listing.get();
    const QJsonArray folders = jsonAnswer(*listing, "files.list").value(QStringLiteral("files")).toArray();
    if (!folders.isEmpty()) {
        co_return requiredText(folders.first().toObject(), QStringLiteral("id"), "files.list");
    }

    QNetworkRequest create = driveRequest(_url(QStringLiteral("drive/v3/files")));
    create.setHeader(QNetworkRequest::ContentTypeHeader,
                     QByteArrayLiteral("application/json; charset=UTF-8"));
    const QJsonObject metadata{{QStringLiteral("name"), QString::fromLatin1(folderName)},
                               {QStringLiteral("mimeType"), QString::fromLatin1(folderMimeType)}};
    Reply created(drive.send(create, "POST", QJsonDocument(metadata).toJson(QJsonDocument::Compact)));
    co_await created.get();
    co_return idOf(*created, "files.create");
}

QCoro::Task<std::vector<DriveFileInfo>> GoogleDriveService::listBackups() {
    const std::optional<QString> folder = co_await _getOrCreateFolder();
    if (!folder) {
        co_return std::vector<DriveFileInfo>{};
    }
    const GoogleAuthClient drive = *_drive;
    QUrl url = _url(QStringLiteral("drive/v3/files"));
    url.setQuery(exactQuery({
        {QStringLiteral("q"),
         QStringLiteral("'%1' in parents and trashed = false").arg(quotedLiteral(*folder))},
        {QStringLiteral("orderBy"), QStringLiteral("createdTime desc")},
        {QStringLiteral("fields"), QStringLiteral("files(id,name,createdTime,size)")},
        {QStringLiteral("spaces"), QStringLiteral("drive")},
    }));
    Reply reply(drive.send(driveRequest(url), "GET"));
    co_await reply.get();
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
    const GoogleAuthClient drive = *_drive;
    QFile media(localFile);
    if (!media.open(QIODevice::ReadOnly)) {
        throw DriveError(failure("files.create", media.errorString()).toStdString());
    }
    // Multipart upload: the metadata, then the content streamed from the file as the socket takes it.
    QHttpMultiPart body(QHttpMultiPart::RelatedType);
    QHttpPart metadata;
    metadata.setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArrayLiteral("application/json; charset=UTF-8"));
    metadata.setBody(QJsonDocument(QJsonObject{{QStringLiteral("name"), name},
                                               {QStringLiteral("parents"), QJsonArray{*folder}}})
                         .toJson(QJsonDocument::Compact));
    QHttpPart content;
    content.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    content.setBodyDevice(&media);
    body.append(metadata);
    body.append(content);

    QUrl url = _url(QStringLiteral("upload/drive/v3/files"));
    url.setQuery(exactQuery({{QStringLiteral("uploadType"), QStringLiteral("multipart")}}));
    Reply reply(drive.send(driveRequest(url), "POST", &body));
    co_await reply.get();
    co_return idOf(*reply, "files.create");
}

QCoro::Task<bool> GoogleDriveService::downloadBackup(QString fileId, QString destination) {
    if (!co_await _ensureSignedIn()) {
        co_return false;
    }
    const GoogleAuthClient drive = *_drive;
    QString failed;
    QFile file(destination);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        QUrl url =
            _url(QStringLiteral("drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
        url.setQuery(exactQuery({{QStringLiteral("alt"), QStringLiteral("media")}}));
        Reply reply(drive.send(driveRequest(url), "GET"));
        {
            // Each chunk goes to the file as it arrives. A write that fails stops the transfer (on the
            // next turn: the reply must not be aborted from inside its own signal).
            QObject writer;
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
            const QByteArray rest = reply->readAll();
            if (reply->error() != QNetworkReply::NoError) {
                failed = reply->errorString();
            } else if (file.write(rest) != rest.size()) {
                failed = file.errorString();
            } else if (::fsync(file.handle()) != 0) {
                failed = qt_error_string();
            }
        }
    } else {
        failed = file.errorString();
    }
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
    const GoogleAuthClient drive = *_drive;
    const QUrl url =
        _url(QStringLiteral("drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
    Reply reply(drive.send(driveRequest(url), "DELETE"));
    co_await reply.get();
    try {
        answer(*reply, "files.delete");
    } catch (const DriveError& error) {
        consoleLine(QStringLiteral("Delete backup failed: ") + QString::fromStdString(error.what()));
        co_return false;
    }
    co_return true;
}
