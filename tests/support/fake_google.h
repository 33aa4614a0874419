#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class Preferences;
class QTcpSocket;

// Google's sign-in and Drive v3 as the program speaks to them, served on 127.0.0.1 at a free port:
// a consent page that sends the browser back to the program's loopback address with a code, a token
// endpoint (authorisation code with PKCE S256, refresh token), and the Drive calls the program makes
// (files.list with its query, order and field mask, files.create for a folder and as a multipart upload,
// files.get with alt=media, files.delete) over folders, parents, the trash and creation times. Every Drive
// call needs a bearer token that this fake issued. Faults can be planted in any endpoint.
class FakeGoogle : public QAbstractHttpServer {
    Q_OBJECT

public:
    static constexpr const char* clientId = "brenlo-test.apps.googleusercontent.com";
    static constexpr const char* clientSecret = "fake-client-secret";

    // The Drive's files.list serves two calls: finding the backup folder, and listing what it holds.
    enum class Endpoint { consent, token, revoke, about, findFolder, list, create, upload, download, remove };
    // What the person at the consent page does.
    enum class Consent { grant, refuse, abandon };

    struct File {
        QString id;
        QString name;
        QString mimeType;
        QStringList parents;
        bool trashed = false;
        std::optional<QDateTime> createdTime; // none: the listing leaves it out
        QByteArray content;
        // What the listing gives as "size": by default the content's length for a file, nothing for a folder.
        std::optional<QString> sizeText;
    };

    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
    };

    FakeGoogle();
    ~FakeGoogle() override;

    QUrl root() const;
    // Points the group "google" of the preferences at this fake, with its client id and secret.
    void configure(const Preferences& preferences) const { pointAt(preferences, root()); }
    // The same for a fake that serves at that root, in this process or another.
    static void pointAt(const Preferences& preferences, const QUrl& root);

    void setConsent(Consent consent) { _consent = consent; }
    int consentPagesServed() const { return _consentPages; }
    int tokenGrants(const QString& grantType) const { return _grants.value(grantType); }
    // Every code and token it handed out, and the client secret: none may ever show in a log.
    QStringList secrets() const;
    // Refresh tokens and access tokens issued so far stop working.
    void revokeAll();

    QString addFolder(const QString& name, bool trashed = false);
    QString addFile(const QString& name, const QString& parent, const QByteArray& content);
    File& file(const QString& id);
    bool exists(const QString& id) const { return _files.contains(id); }
    // The first folder named "brenlovan_backups" that is not in the trash.
    std::optional<QString> backupFolder() const;
    // The first folder of that name that is not in the trash.
    std::optional<QString> folderNamed(const QString& name) const;
    // The files of a folder that are not in the trash, newest first.
    std::vector<File> filesIn(const QString& folder) const;
    int folderCount() const;

    // The next request to the endpoint gets this status and body instead of its answer.
    void failNext(Endpoint endpoint, int status, QByteArray body = "{}",
                  QByteArray contentType = "application/json");
    // The next download sends its headers for the whole content but only that many bytes, then hangs up.
    void cutNextDownloadAfter(qint64 bytes) { _cutDownloadAfter = bytes; }
    // The next request to the endpoint gets no answer until release() (or never).
    void holdNext(Endpoint endpoint) { _holds.insert(endpoint); }
    bool isHolding() const { return !_held.empty(); }
    void release();

    const std::vector<Request>& requests() const { return _requests; }
    // Tokens revoked through the revocation endpoint.
    int revocations() const { return _revocations; }

    // What Drive's about tells of the signed-in account.
    QString accountEmail = QStringLiteral("almacen.rosita@gmail.com");
    // The requests made to one path, in order.
    std::vector<Request> requestsTo(const QString& path) const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

    // Writes one whole answer on the connection.
    static void respond(QTcpSocket* socket, int status, const QByteArray& contentType,
                        const QByteArray& body);

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QByteArray location; // for a redirect
        std::optional<qint64> cutAfter;
    };
    struct Authorization {
        QString challenge;
        QString redirectUri;
        bool offline = false;
    };

    Answer _answer(Endpoint endpoint, const QHttpServerRequest& request);
    Answer _consentPage(const QUrlQuery& query);
    Answer _token(const QUrlQuery& form);
    Answer _list(const QUrlQuery& query) const;
    Answer _createFolder(const QByteArray& body);
    Answer _upload(const QHttpServerRequest& request);
    Answer _download(const QString& id);
    Answer _remove(const QString& id);
    QString _newFile(File file);
    bool _authorised(const QHttpServerRequest& request) const;

    Consent _consent = Consent::grant;
    int _consentPages = 0;
    QHash<QString, int> _grants;
    std::map<QString, Authorization> _codes;
    QSet<QString> _refreshTokens;
    QSet<QString> _accessTokens;
    QStringList _issued;
    int _serial = 0;
    QDateTime _clock;
    std::map<QString, File> _files;
    std::vector<QString> _order;
    std::map<Endpoint, Answer> _faults;
    std::optional<qint64> _cutDownloadAfter;
    std::set<Endpoint> _holds;
    std::vector<std::function<void()>> _held;
    std::vector<Request> _requests;
    int _revocations = 0;
};

// Stands in for the system browser: while it exists, the http pages that the program opens are fetched
// here (following redirects, as a browser does) instead of in a browser.
class FakeBrowser : public QObject {
    Q_OBJECT

public:
    FakeBrowser();
    ~FakeBrowser() override;

    int pagesOpened() const { return _pagesOpened; }

public slots:
    void open(const QUrl& url);

private:
    void _visit(const QUrl& url);

    QNetworkAccessManager _network;
    int _pagesOpened = 0;
};
