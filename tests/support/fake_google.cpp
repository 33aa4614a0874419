/*
 * Answers sign-in and Drive requests from memory, with its own clock and serial numbers, so that
 * ids and times do not depend on the real time. handleRequest records a request, maps it to an
 * Endpoint, takes a planted fault or asks _answer, then sends the result or holds it for
 * release(). Sign-in is a chain: _consentPage stores a code, _token trades it for tokens, and
 * _authorised looks up the access token on Drive calls. _files holds the entries by id and _order
 * their creation order, so the two must change together. FakeBrowser fetches the opened page and
 * follows its redirects.
 */
#include "support/fake_google.h"

#include "services/preferences.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QTimeZone>
#include <algorithm>
#include <stdexcept>

namespace {

const QString folderMime = QStringLiteral("application/vnd.google-apps.folder");
// The look-up of a folder by its name in the drive's root.
const QRegularExpression folderQuery(QStringLiteral(
    "^name = '([^'\\\\]+)' and mimeType = 'application/vnd.google-apps.folder' and trashed = false$"));
// The one field mask that _list accepts. It is compared as a whole string, so the same fields in
// another order are refused.
const QString listingFields = QStringLiteral("files(id,name,createdTime,size)");

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The Drive calls nest code and message in an object under "error"; the token and revocation
// endpoints put a plain string there instead.
QByteArray errorJson(int code, const QString& message) {
    return json({{QStringLiteral("error"),
                  QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}});
}

// A status that is not listed still gets a phrase, so failNext can plant other numbers: 503 goes
// out as "503 Status".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    default:
        return "OTHER";
    }
}

// Undoes percent-encoding but leaves a plus sign as it is, since QUrlQuery does not read it as a
// space. A missing key gives an empty string, so callers cannot tell it from an empty value.
QString decoded(const QUrlQuery& query, const QString& key) {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// The unpadded form that PKCE's S256 challenge uses: the 32 bytes of a SHA-256 hash become 43
// characters, with no "=" at the end.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The parts of a multipart body: each part's headers and content.
struct Part {
    QByteArray headers;
    QByteArray content;
};
// Returns no parts at all when the type is not multipart/related, the boundary is missing or the
// body is malformed, so the caller just checks the count. With boundary X, the body
// "--X\r\nH\r\n\r\nC\r\n--X--" gives one part with headers "H" and content "C".
std::vector<Part> multipartParts(const QByteArray& body, const QByteArray& contentType) {
    const QRegularExpression boundaryPattern(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = boundaryPattern.match(QString::fromLatin1(contentType));
    if (!contentType.startsWith("multipart/related") || !match.hasMatch()) {
        return {};
    }
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    std::vector<Part> parts;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        // Two dashes right after the delimiter mark the end of the body. A body that stops without
        // them fails the search below and yields nothing.
        if (body.mid(at, 2) == "--") {
            break;
        }
        at += 2; // CRLF after the delimiter
        // The line break before the delimiter belongs to the delimiter. Searching for both
        // together keeps it out of the content, which must come back byte for byte.
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (next < 0) {
            return {};
        }
        const QByteArray part = body.mid(at, next - at);
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split < 0) {
            return {};
        }
        parts.push_back({part.left(split), part.mid(split + 4)});
        // Skips the line break so that the position is again at the start of a delimiter, as the
        // top of the loop expects.
        at = next + 2;
    }
    return parts;
}

} // namespace

FakeGoogle::FakeGoogle()
    : _clock(QDate(2024, 3, 7), QTime(12, 0), Qt::UTC) {
    // Port 0 lets the system pick a free port, so several fakes can run side by side; a result of
    // 0 means that listening failed.
    if (listen(QHostAddress::LocalHost, 0) == 0) {
        throw std::runtime_error("The fake Google cannot listen on 127.0.0.1");
    }
}

FakeGoogle::~FakeGoogle() = default;

QUrl FakeGoogle::root() const {
    return QUrl(
        QStringLiteral("http://127.0.0.1:%1/").arg(const_cast<FakeGoogle*>(this)->serverPorts().value(0)));
}

void FakeGoogle::pointAt(const Preferences& preferences, const QUrl& root) {
    const auto settings = preferences.open();
    settings->beginGroup(QStringLiteral("google"));
    settings->setValue(QStringLiteral("client_id"), QString::fromLatin1(clientId));
    settings->setValue(QStringLiteral("client_secret"), QString::fromLatin1(clientSecret));
    // The endpoints are resolved as relative references, so a root with a path must end in a slash
    // or its last segment would be replaced.
    settings->setValue(QStringLiteral("auth_uri"),
                       root.resolved(QUrl(QStringLiteral("o/oauth2/v2/auth"))).toString());
    settings->setValue(QStringLiteral("token_uri"), root.resolved(QUrl(QStringLiteral("token"))).toString());
    settings->setValue(QStringLiteral("revoke_uri"),
                       root.resolved(QUrl(QStringLiteral("revoke"))).toString());
    settings->setValue(QStringLiteral("api_root"), root.toString());
    settings->endGroup();
    // Written out at once, so that another process reading the same settings finds them.
    settings->sync();
}

// _issued only grows: used codes and revoked tokens stay in the list, so a log can be checked for
// them too.
QStringList FakeGoogle::secrets() const {
    return _issued + QStringList{QString::fromLatin1(clientSecret)};
}

// Codes that were not yet exchanged are kept, so a sign-in under way can still finish with new
// tokens. With the old ones, a Drive call gets 401 and a refresh gets 400 invalid_grant.
void FakeGoogle::revokeAll() {
    _refreshTokens.clear();
    _accessTokens.clear();
}

// Gives the entry its id and creation time and stores it; both the tests' helpers and the Drive
// calls create entries through here. The serial is shared with codes and tokens, so ids are unique
// but may skip numbers: a folder made first is "folder0001", and if a code and two tokens follow,
// the next file is "file0005".
QString FakeGoogle::_newFile(File file) {
    file.id = QStringLiteral("%1%2")
                  .arg(file.mimeType == folderMime ? "folder" : "file")
                  .arg(++_serial, 4, 10, QLatin1Char('0'));
    // A minute per entry keeps creation times distinct, which makes newest-first order
    // predictable. The clock starts at 12:00, so the first entry is dated 12:01.
    _clock = _clock.addSecs(60);
    file.createdTime = _clock;
    // A size text that was already set is kept, and a folder is left without one, so the listing
    // omits its size.
    if (file.mimeType != folderMime && !file.sizeText) {
        file.sizeText = QString::number(file.content.size());
    }
    _order.push_back(file.id);
    // Copied before the move below, which may leave the id in the moved-from object empty.
    const QString id = file.id;
    _files.emplace(id, std::move(file));
    return id;
}

QString FakeGoogle::addFolder(const QString& name, bool trashed) {
    File folder;
    folder.name = name;
    folder.mimeType = folderMime;
    folder.trashed = trashed;
    return _newFile(std::move(folder));
}

// The parent is not looked up, so a test may name a folder that does not exist; _upload, in
// contrast, answers 404 for that.
QString FakeGoogle::addFile(const QString& name, const QString& parent, const QByteArray& content) {
    File file;
    file.name = name;
    file.mimeType = QStringLiteral("application/octet-stream");
    file.parents = {parent};
    file.content = content;
    return _newFile(std::move(file));
}

// Throws std::out_of_range for an unknown id. Changes made through the reference show in later
// answers, but sizeText was set at creation and does not follow a change of content. The reference
// is good until the entry is removed.
FakeGoogle::File& FakeGoogle::file(const QString& id) {
    return _files.at(id);
}

std::optional<QString> FakeGoogle::backupFolder() const {
    return folderNamed(QStringLiteral("brenlovan_backups"));
}

// Goes through _order rather than _files, because the map is sorted by id and not by age. When
// names repeat, the folder created earliest is found.
std::optional<QString> FakeGoogle::folderNamed(const QString& name) const {
    for (const QString& id : _order) {
        const File& file = _files.at(id);
        if (file.name == name && file.mimeType == folderMime && !file.trashed) {
            return id;
        }
    }
    return std::nullopt;
}

// Counts folders in the trash as well, unlike the look-ups by name.
int FakeGoogle::folderCount() const {
    return int(std::count_if(_files.begin(), _files.end(),
                             [](const auto& entry) { return entry.second.mimeType == folderMime; }));
}

// Returns copies, subfolders included. An entry without a creation time compares as an invalid
// QDateTime, which sorts before valid ones, so it comes last here.
std::vector<FakeGoogle::File> FakeGoogle::filesIn(const QString& folder) const {
    std::vector<File> files;
    for (const auto& [id, file] : _files) {
        if (file.parents.contains(folder) && !file.trashed) {
            files.push_back(file);
        }
    }
    std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) {
        return a.createdTime.value_or(QDateTime()) > b.createdTime.value_or(QDateTime());
    });
    return files;
}

// One fault is kept per endpoint: planting a second before the first is used replaces it.
void FakeGoogle::failNext(Endpoint endpoint, int status, QByteArray body, QByteArray contentType) {
    _faults[endpoint] = Answer{status, std::move(body), std::move(contentType), {}, {}};
}

// The list is taken out and emptied before the answers run, so that each is sent once. They go out
// in the order in which their requests came.
void FakeGoogle::release() {
    auto held = std::move(_held);
    _held.clear();
    for (auto& answer : held) {
        answer();
    }
}

std::vector<FakeGoogle::Request> FakeGoogle::requestsTo(const QString& path) const {
    std::vector<Request> matching;
    std::copy_if(_requests.begin(), _requests.end(), std::back_inserter(matching),
                 [&](const Request& request) { return request.path == path; });
    return matching;
}

// The scheme is matched with its exact case, and 7 is the length of "Bearer " with its space.
// Tokens do not expire by time here; they stop working by being revoked.
bool FakeGoogle::_authorised(const QHttpServerRequest& request) const {
    const QByteArray header = request.value("Authorization");
    return header.startsWith("Bearer ") && _accessTokens.contains(QString::fromLatin1(header.mid(7)));
}

bool FakeGoogle::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QString path = request.url().path();
    const QByteArray method = methodName(request.method());
    // Recorded before anything else, so requests() also shows those that are held, meet a fault or
    // go to an unknown path.
    _requests.push_back({method, path, request.query()});

    std::optional<Endpoint> endpoint;
    if (path == QLatin1String("/o/oauth2/v2/auth")) {
        endpoint = Endpoint::consent;
    } else if (path == QLatin1String("/token")) {
        endpoint = Endpoint::token;
    } else if (path == QLatin1String("/revoke")) {
        endpoint = Endpoint::revoke;
    } else if (path == QLatin1String("/drive/v3/about")) {
        endpoint = Endpoint::about;
    } else if (path == QLatin1String("/drive/v3/files")) {
        if (method != "GET") {
            endpoint = Endpoint::create;
        } else {
            // Both calls share a path, so the query text tells them apart. A query of neither form
            // counts as a listing, which _list then refuses with 400.
            endpoint = folderQuery.match(decoded(request.query(), QStringLiteral("q"))).hasMatch()
                           ? Endpoint::findFolder
                           : Endpoint::list;
        }
    } else if (path == QLatin1String("/upload/drive/v3/files")) {
        endpoint = Endpoint::upload;
    } else if (path.startsWith(QLatin1String("/drive/v3/files/"))) {
        endpoint = method == "DELETE" ? Endpoint::remove : Endpoint::download;
    }
    // Returning false hands the request to missingHandler, which answers 404.
    if (!endpoint) {
        return false;
    }

    Answer answer;
    // A fault replaces the work as well as the answer: no token is checked, no code is used up and
    // no file is created or deleted. It is erased here, so a retry gets the normal answer.
    if (auto fault = _faults.find(*endpoint); fault != _faults.end()) {
        answer = fault->second;
        _faults.erase(fault);
    } else {
        // Worked out on arrival even if the answer is then held. A held upload has already stored
        // its file, and a later revokeAll() does not change a held answer.
        answer = _answer(*endpoint, request);
    }

    // A held answer may outlast its connection. The QPointer turns null when the socket is
    // deleted, and the answer is then dropped. The lambda copies what it needs because it can run
    // after this function has returned.
    QPointer<QTcpSocket> client(socket);
    auto send = [client, answer] {
        if (!client) {
            return;
        }
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
        if (!answer.location.isEmpty()) {
            head += "Location: " + answer.location + "\r\n";
        }
        if (answer.status != 204) {
            head += "Content-Type: " + answer.contentType + "\r\n";
        }
        // Gives the full length even when the body is about to be cut. For 1000 bytes cut after
        // 100, the header says 1000 and 100 are sent, so the client can tell that the download is
        // incomplete.
        head += "Content-Length: " + QByteArray::number(answer.status == 204 ? 0 : answer.body.size()) +
                "\r\n\r\n";
        client->write(head);
        if (answer.cutAfter) {
            client->write(answer.body.left(*answer.cutAfter));
            // Closes after the pending bytes are written, so the client still receives the part
            // before the cut.
            client->disconnectFromHost();
        } else if (answer.status != 204) {
            client->write(answer.body);
        }
    };
    // Erasing the endpoint uses up the hold, so the request after this one is answered at once. A
    // fault planted together with a hold is held like a normal answer.
    if (_holds.erase(*endpoint) > 0) {
        _held.push_back(send);
    } else {
        send();
    }
    // True also for a held answer: the request counts as handled, and the server must not pass it
    // on to missingHandler.
    return true;
}

void FakeGoogle::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    respond(socket, 404, "text/plain", "Not Found");
}

void FakeGoogle::respond(QTcpSocket* socket, int status, const QByteArray& contentType,
                         const QByteArray& body) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\nContent-Type: " +
                  contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
    socket->write(body);
}

// Works in two steps. Consent, token and revocation are served first because the program has no
// access token to show there; the remaining endpoints must pass the bearer check before the second
// switch.
FakeGoogle::Answer FakeGoogle::_answer(Endpoint endpoint, const QHttpServerRequest& request) {
    switch (endpoint) {
    case Endpoint::consent:
        return _consentPage(request.query());
    case Endpoint::token:
        return _token(QUrlQuery(QString::fromUtf8(request.body())));
    case Endpoint::revoke: {
        const QString token = decoded(QUrlQuery(QString::fromUtf8(request.body())), QStringLiteral("token"));
        // Takes either kind of token. Only the one named is removed, so access tokens obtained
        // with a refresh token go on working after it is revoked.
        if (!_refreshTokens.remove(token) && !_accessTokens.remove(token)) {
            return {400,
                    json({{QStringLiteral("error"), QStringLiteral("invalid_token")}}),
                    "application/json",
                    {},
                    {}};
        }
        ++_revocations;
        return {200, "{}", "application/json", {}, {}};
    }
    default:
        break;
    }
    if (!_authorised(request)) {
        return {401,
                errorJson(401, QStringLiteral("Request had invalid authentication credentials.")),
                "application/json",
                {},
                {}};
    }
    // What follows the fourth slash: "/drive/v3/files/file0001" gives "file0001". Download and
    // remove use it; for the other endpoints it is ignored.
    const QString id = QUrl::fromPercentEncoding(
        request.url().path(QUrl::FullyEncoded).section(QLatin1Char('/'), 4).toLatin1());
    switch (endpoint) {
    case Endpoint::findFolder:
    case Endpoint::list:
        return _list(request.query());
    case Endpoint::create:
        return _createFolder(request.body());
    case Endpoint::upload:
        return _upload(request);
    case Endpoint::download:
        return _download(id);
    case Endpoint::remove:
        return _remove(id);
    case Endpoint::about:
        if (decoded(request.query(), QStringLiteral("fields")) != QLatin1String("user(emailAddress)")) {
            return {
                400, errorJson(400, QStringLiteral("Invalid field selection")), "application/json", {}, {}};
        }
        return {200,
                json({{QStringLiteral("user"), QJsonObject{{QStringLiteral("emailAddress"), accountEmail}}}}),
                "application/json",
                {},
                {}};
    default:
        return {404, errorJson(404, QStringLiteral("Not found")), "application/json", {}, {}};
    }
}

FakeGoogle::Answer FakeGoogle::_consentPage(const QUrlQuery& query) {
    // Counted before the checks, so a malformed request adds to consentPagesServed() too.
    ++_consentPages;
    const QUrl redirect(decoded(query, QStringLiteral("redirect_uri")));
    const bool wellFormed =
        decoded(query, QStringLiteral("client_id")) == QLatin1String(clientId) &&
        decoded(query, QStringLiteral("response_type")) == QLatin1String("code") &&
        decoded(query, QStringLiteral("scope")) ==
            QLatin1String("https://www.googleapis.com/auth/drive.file") &&
        decoded(query, QStringLiteral("code_challenge_method")) == QLatin1String("S256") &&
        !decoded(query, QStringLiteral("code_challenge")).isEmpty() &&
        redirect.scheme() == QLatin1String("http") && redirect.host() == QLatin1String("127.0.0.1");
    // A malformed request gets an error page and no redirect, so nothing reaches the program's
    // loopback address.
    if (!wellFormed) {
        return {400, "Error 400: invalid_request", "text/html", {}, {}};
    }
    // A page without a redirect: the browser stops here and the program is left waiting for a
    // code.
    if (_consent == Consent::abandon) {
        return {200, "<html><body>Elige una cuenta</body></html>", "text/html", {}, {}};
    }
    QUrlQuery back;
    const QString state = decoded(query, QStringLiteral("state"));
    if (_consent == Consent::refuse) {
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    } else {
        // Google's codes carry a "/", which reaches the loopback address percent-encoded.
        const QString code = QStringLiteral("4/0Ac%1-code").arg(++_serial);
        _issued << code;
        // Kept for _token, which compares the verifier and redirect address with these and gives a
        // refresh token only if offline access was asked for.
        _codes[code] = {decoded(query, QStringLiteral("code_challenge")), redirect.toString(),
                        decoded(query, QStringLiteral("access_type")) == QLatin1String("offline")};
        back.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    }
    // The state goes back on refusal as well as on consent, so the program can match either to its
    // request. Encoding it keeps characters such as "&" from splitting the query.
    back.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
    QUrl location = redirect;
    location.setQuery(back);
    return {302, {}, "text/html", location.toEncoded(), {}};
}

FakeGoogle::Answer FakeGoogle::_token(const QUrlQuery& form) {
    const QString grantType = decoded(form, QStringLiteral("grant_type"));
    // Counted before the checks, so tokenGrants() includes refused attempts.
    _grants[grantType] += 1;
    const Answer refused{
        400, json({{QStringLiteral("error"), QStringLiteral("invalid_grant")}}), "application/json", {}, {}};
    if (decoded(form, QStringLiteral("client_id")) != QLatin1String(clientId) ||
        decoded(form, QStringLiteral("client_secret")) != QLatin1String(clientSecret)) {
        return {401,
                json({{QStringLiteral("error"), QStringLiteral("invalid_client")}}),
                "application/json",
                {},
                {}};
    }
    QJsonObject grant{
        {QStringLiteral("expires_in"), 3599},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
        {QStringLiteral("scope"), QStringLiteral("https://www.googleapis.com/auth/drive.file")}};
    if (grantType == QLatin1String("authorization_code")) {
        const auto code = _codes.find(decoded(form, QStringLiteral("code")));
        if (code == _codes.end()) {
            return refused;
        }
        // Copied because erasing destroys the stored entry. The code is spent even if the checks
        // below fail, so a second try with the right verifier is refused as well.
        const Authorization authorization = code->second;
        _codes.erase(code); // a code works once
        const QString verifier = decoded(form, QStringLiteral("code_verifier"));
        // Hashing the verifier must give the challenge sent to the consent page, which shows that
        // the same program began the sign-in. The redirect address must also match as text.
        if (base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)) !=
                authorization.challenge ||
            decoded(form, QStringLiteral("redirect_uri")) != authorization.redirectUri) {
            return refused;
        }
        if (authorization.offline) {
            const QString refreshToken = QStringLiteral("1//refresh-%1").arg(++_serial);
            _refreshTokens.insert(refreshToken);
            _issued << refreshToken;
            grant.insert(QStringLiteral("refresh_token"), refreshToken);
        }
    } else if (grantType == QLatin1String("refresh_token")) {
        // A refresh brings a new access token but no new refresh token, so the program has to keep
        // the one it has.
        if (!_refreshTokens.contains(decoded(form, QStringLiteral("refresh_token")))) {
            return refused;
        }
    } else {
        return {400,
                json({{QStringLiteral("error"), QStringLiteral("unsupported_grant_type")}}),
                "application/json",
                {},
                {}};
    }
    const QString accessToken = QStringLiteral("ya29.access-%1").arg(++_serial);
    _accessTokens.insert(accessToken);
    _issued << accessToken;
    grant.insert(QStringLiteral("access_token"), accessToken);
    return {200, json(grant), "application/json", {}, {}};
}

// Serves both the search for a folder and the listing of its contents. A query, order or field
// mask outside the accepted forms gets 400 rather than a guess, so a changed request shows up in
// the tests.
FakeGoogle::Answer FakeGoogle::_list(const QUrlQuery& query) const {
    const Answer invalid{400, errorJson(400, QStringLiteral("Invalid Value")), "application/json", {}, {}};
    if (decoded(query, QStringLiteral("spaces")) != QLatin1String("drive")) {
        return invalid;
    }
    const QString q = decoded(query, QStringLiteral("q"));
    static const QRegularExpression inFolder(
        QStringLiteral("^'([^'\\\\]+)' in parents and trashed = false$"));
    std::vector<File> found;
    if (const auto folder = folderQuery.match(q); folder.hasMatch()) {
        for (const QString& id : _order) {
            const File& file = _files.at(id);
            if (file.name == folder.captured(1) && file.mimeType == folderMime && !file.trashed) {
                found.push_back(file);
            }
        }
    } else if (const auto match = inFolder.match(q); match.hasMatch()) {
        for (const QString& id : _order) {
            const File& file = _files.at(id);
            if (file.parents.contains(match.captured(1)) && !file.trashed) {
                found.push_back(file);
            }
        }
    } else {
        return invalid;
    }
    const QString orderBy = decoded(query, QStringLiteral("orderBy"));
    if (orderBy == QLatin1String("createdTime desc")) {
        std::stable_sort(found.begin(), found.end(), [](const File& a, const File& b) {
            return a.createdTime.value_or(QDateTime()) > b.createdTime.value_or(QDateTime());
        });
    } else if (!orderBy.isEmpty()) {
        return invalid;
    }
    const QString fields = decoded(query, QStringLiteral("fields"));
    if (!fields.isEmpty() && fields != listingFields) {
        return invalid;
    }
    QJsonArray files;
    for (const File& file : found) {
        QJsonObject entry{{QStringLiteral("id"), file.id}, {QStringLiteral("name"), file.name}};
        // With no mask, an entry carries kind, id, name and mimeType, and no time or size. A
        // program that forgets the mask therefore finds those two missing.
        if (fields.isEmpty()) {
            entry.insert(QStringLiteral("kind"), QStringLiteral("drive#file"));
            entry.insert(QStringLiteral("mimeType"), file.mimeType);
        } else {
            if (file.createdTime) {
                entry.insert(QStringLiteral("createdTime"), file.createdTime->toString(Qt::ISODateWithMs));
            }
            // Sent as a string, as Drive does for 64-bit numbers, so a test can also plant text
            // that is not a number.
            if (file.sizeText) {
                entry.insert(QStringLiteral("size"), *file.sizeText);
            }
        }
        files.append(entry);
    }
    QJsonObject listing{{QStringLiteral("files"), files}};
    if (fields.isEmpty()) {
        listing.insert(QStringLiteral("kind"), QStringLiteral("drive#fileList"));
        listing.insert(QStringLiteral("incompleteSearch"), false);
    }
    return {200, json(listing), "application/json", {}, {}};
}

// A body that is not a JSON object reads as empty and ends in the "Missing name" answer. Parents
// are stored without being looked up.
FakeGoogle::Answer FakeGoogle::_createFolder(const QByteArray& body) {
    const QJsonObject metadata = QJsonDocument::fromJson(body).object();
    File file;
    file.name = metadata.value(QStringLiteral("name")).toString();
    file.mimeType = metadata.value(QStringLiteral("mimeType")).toString();
    for (const QJsonValue& parent : metadata.value(QStringLiteral("parents")).toArray()) {
        file.parents << parent.toString();
    }
    if (file.name.isEmpty()) {
        return {400, errorJson(400, QStringLiteral("Missing name")), "application/json", {}, {}};
    }
    const QString id = _newFile(std::move(file));
    const File& created = _files.at(id);
    return {200,
            json({{QStringLiteral("kind"), QStringLiteral("drive#file")},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("name"), created.name},
                  {QStringLiteral("mimeType"), created.mimeType}}),
            "application/json",
            {},
            {}};
}

FakeGoogle::Answer FakeGoogle::_upload(const QHttpServerRequest& request) {
    if (request.query().queryItemValue(QStringLiteral("uploadType")) != QLatin1String("multipart")) {
        return {400, errorJson(400, QStringLiteral("Unsupported upload type")), "application/json", {}, {}};
    }
    const std::vector<Part> parts = multipartParts(request.body(), request.value("Content-Type"));
    // The metadata must come first and the content second. An empty result from multipartParts is
    // refused here too.
    if (parts.size() != 2 || !parts[0].headers.toLower().contains("application/json")) {
        return {400, errorJson(400, QStringLiteral("Malformed multipart body")), "application/json", {}, {}};
    }
    const QJsonObject metadata = QJsonDocument::fromJson(parts[0].content).object();
    QStringList parents;
    for (const QJsonValue& parent : metadata.value(QStringLiteral("parents")).toArray()) {
        parents << parent.toString();
    }
    for (const QString& parent : parents) {
        // Fails when the folder was deleted since the program last saw it. A folder in the trash
        // still counts as present, because its entry stays in _files.
        if (!_files.contains(parent)) {
            return {
                404, errorJson(404, QStringLiteral("File not found: ") + parent), "application/json", {}, {}};
        }
    }
    File file;
    file.name = metadata.value(QStringLiteral("name")).toString();
    file.mimeType = QStringLiteral("application/octet-stream");
    file.parents = parents;
    file.content = parts[1].content;
    const QString id = _newFile(std::move(file));
    return {200,
            json({{QStringLiteral("kind"), QStringLiteral("drive#file")},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("name"), _files.at(id).name}}),
            "application/json",
            {},
            {}};
}

FakeGoogle::Answer FakeGoogle::_download(const QString& id) {
    const auto found = _files.find(id);
    if (found == _files.end() || found->second.mimeType == folderMime) {
        return {404, errorJson(404, QStringLiteral("File not found: ") + id), "application/json", {}, {}};
    }
    Answer answer{200, found->second.content, "application/octet-stream", {}, _cutDownloadAfter};
    // Used up by the first download that finds its file; a 404 or a planted fault leaves the cut
    // in place for the next one.
    _cutDownloadAfter.reset();
    return answer;
}

// Deletes just this entry: files inside a removed folder stay and keep its id as their parent.
FakeGoogle::Answer FakeGoogle::_remove(const QString& id) {
    if (_files.erase(id) == 0) {
        return {404, errorJson(404, QStringLiteral("File not found: ") + id), "application/json", {}, {}};
    }
    // Has to go with the erase above, because _list and folderNamed look up the ids in _order with
    // at(), which throws for a missing one.
    std::erase(_order, id);
    return {204, {}, {}, {}, {}};
}

FakeBrowser::FakeBrowser() {
    _network.setAutoDeleteReplies(true);
    // The handler is called by its name, so open must remain a slot with that name and a QUrl
    // parameter.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

FakeBrowser::~FakeBrowser() {
    // Without this, QDesktopServices would go on sending http pages to a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// Counts the pages the program opens; redirects go straight to _visit and are not counted.
void FakeBrowser::open(const QUrl& url) {
    ++_pagesOpened;
    _visit(url);
}

// Each page is fetched once; a redirect is followed by hand, as a browser goes to the next page.
void FakeBrowser::_visit(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = _network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const QUrl next = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (next.isValid()) {
            // A redirect target may be relative, so it is resolved against the page that gave it.
            // A reply without one, an error included, ends the visit.
            _visit(reply->url().resolved(next));
        }
    });
}
