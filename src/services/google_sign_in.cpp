#include "services/google_sign_in.h"

#include "services/refresh_token_keyring.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QOAuthOobReplyHandler>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcSignIn, "GoogleSignIn")

namespace {

using Stage = QAbstractOAuth::Stage;
using Parameters = QMultiMap<QString, QVariant>;

// A token with less than this left is refreshed before a request rather than risked.
constexpr auto tokenMargin = std::chrono::minutes(1);

// The page the browser shows once Google has sent the person back to the program.
const QString callbackPage =
    QStringLiteral("Inicio de sesi&oacute;n recibido. Ya puedes cerrar esta ventana y volver a Brenlo.");

// Proof key for code exchange (RFC 7636, S256): the verifier stays here, its hash goes to the consent
// page, so that a code caught on its way to the loopback address is worth nothing to anyone else.
struct Pkce {
    QByteArray verifier;
    QByteArray challenge;

    static Pkce generate() {
        static constexpr char unreserved[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
        QByteArray verifier(64, Qt::Uninitialized);
        for (char& c : verifier) {
            c = unreserved[QRandomGenerator::system()->bounded(int(sizeof(unreserved) - 1))];
        }
        const QByteArray challenge =
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return {verifier, challenge};
    }
};

// Qt 6.4's flow has no PKCE switch and hands the token endpoint the code still percent-encoded as the
// loopback request carried it (Google refuses "4%2F0..." as invalid_grant): both are put right here.
void addAuthorizationCodeParameters(const Pkce& pkce, Stage stage, Parameters* parameters) {
    if (stage == Stage::RequestingAuthorization) {
        parameters->insert(QStringLiteral("code_challenge"), pkce.challenge);
        parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        parameters->insert(QStringLiteral("access_type"), QStringLiteral("offline"));
        parameters->insert(QStringLiteral("prompt"), QStringLiteral("consent"));
    } else if (stage == Stage::RequestingAccessToken) {
        const QByteArray code = parameters->value(QStringLiteral("code")).toByteArray();
        parameters->replace(QStringLiteral("code"), QUrl::fromPercentEncoding(code));
        parameters->insert(QStringLiteral("code_verifier"), pkce.verifier);
    }
}

// A refresh needs no redirect address, and an empty client secret is no secret at all.
void trimRefreshParameters(Stage stage, Parameters* parameters) {
    if (stage != Stage::RefreshingAccessToken) {
        return;
    }
    parameters->remove(QStringLiteral("redirect_uri"));
    if (parameters->value(QStringLiteral("client_secret")).toString().isEmpty()) {
        parameters->remove(QStringLiteral("client_secret"));
    }
}

} // namespace

// Ends one sign-in step: granted, refused or out of time. Qt 6.4's flow reports several refusals with no
// signal at all (an HTTP error or garbage from the token endpoint, an error answer in JSON), so every
// answer of the token endpoint is looked at once the flow has had its turn with it: an answer that left
// the flow without a grant is a refusal.
class GrantWatch : public QObject {
    Q_OBJECT

public:
    GrantWatch(QOAuth2AuthorizationCodeFlow& flow, QNetworkAccessManager& tokenRequests) {
        _timer.setSingleShot(true);
        connect(&_timer, &QTimer::timeout, this, [this] {
            qCInfo(lcSignIn) << "A sign-in step ran out of time";
            _settle(false);
        });
        connect(&flow, &QAbstractOAuth::granted, this, [this] { _settle(true); });
        connect(&flow, &QAbstractOAuth::requestFailed, this, [this] { _settle(false); });
        connect(&flow, &QAbstractOAuth2::error, this, [this](const QString& error) {
            qCInfo(lcSignIn) << "Google refused the sign-in:" << error;
            _settle(false);
        });
        connect(
            &tokenRequests, &QNetworkAccessManager::finished, this,
            [this, &flow] {
                if (flow.status() != QAbstractOAuth::Status::Granted) {
                    qCInfo(lcSignIn) << "The token endpoint granted nothing";
                    _settle(false);
                }
            },
            Qt::QueuedConnection);
    }

    // Ends the step as refused now (the person gave up waiting for the browser).
    void refuse() {
        qCInfo(lcSignIn) << "The sign-in in the browser was cancelled";
        _settle(false);
    }

    // (Re)starts the time limit of the step under way.
    void arm(std::chrono::milliseconds limit) { _timer.start(limit); }

    QCoro::Task<bool> granted() {
        if (!_outcome) {
            co_await qCoro(this, &GrantWatch::settled);
        }
        co_return *_outcome;
    }

signals:
    void settled();

private:
    void _settle(bool granted) {
        if (_outcome) {
            return;
        }
        _outcome = granted;
        _timer.stop();
        emit settled();
    }

    QTimer _timer;
    std::optional<bool> _outcome;
};

QList<std::pair<QByteArray, QByteArray>> GoogleAccount::authHeaders() const {
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + accessToken.toUtf8()}};
}

GoogleSignIn::GoogleSignIn(GoogleSettings settings, SignInTimeLimits limits, QObject* parent)
    : QObject(parent)
    , _settings(std::move(settings))
    , _limits(limits) {}

QCoro::Task<std::optional<GoogleAccount>> GoogleSignIn::signInSilently() {
    if (_account && _account->expiresAt.isValid() &&
        QDateTime::currentDateTimeUtc().addSecs(std::chrono::seconds(tokenMargin).count()) <
            _account->expiresAt) {
        co_return _accountCopy();
    }
    _account.reset();
    if (_settings.clientId.isEmpty()) {
        co_return std::nullopt;
    }
    const std::optional<QString> refreshToken = co_await refresh_token_keyring::read(_limits.keyring);
    if (!refreshToken) {
        co_return std::nullopt;
    }
    _account = co_await _grant(refreshToken);
    co_return _accountCopy();
}

QCoro::Task<std::optional<GoogleAccount>> GoogleSignIn::signIn() {
    if (_browserOpen) {
        co_await qCoro(this, &GoogleSignIn::interactiveSignInSettled);
        co_return _accountCopy();
    }
    _account.reset();
    if (_settings.clientId.isEmpty()) {
        qCInfo(lcSignIn) << "No Google client id in the settings: nobody can sign in";
        co_return std::nullopt;
    }
    _browserOpen = true;
    emit browserWaitChanged();
    _account = co_await _grant(std::nullopt);
    _browserOpen = false;
    emit browserWaitChanged();
    emit interactiveSignInSettled();
    co_return _accountCopy();
}

void GoogleSignIn::cancelBrowserSignIn() {
    if (_browserOpen) {
        emit browserSignInCancelled();
    }
}

QCoro::Task<bool> GoogleSignIn::signOut() {
    _account.reset();
    const std::optional<QString> refreshToken = co_await refresh_token_keyring::read(_limits.keyring);
    if (refreshToken) {
        QNetworkAccessManager revocation;
        revocation.setTransferTimeout(int(_limits.tokenRequest.count()));
        QNetworkRequest request(_settings.revokeUri);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("token"),
                          QString::fromLatin1(QUrl::toPercentEncoding(*refreshToken)));
        std::unique_ptr<QNetworkReply> reply(
            revocation.post(request, form.toString(QUrl::FullyEncoded).toLatin1()));
        co_await reply.get();
        if (reply->error() != QNetworkReply::NoError) {
            qCInfo(lcSignIn) << "Google did not confirm the revocation:" << reply->errorString();
        }
    }
    co_return co_await refresh_token_keyring::remove(_limits.keyring);
}

QCoro::Task<std::optional<GoogleAccount>> GoogleSignIn::_grant(std::optional<QString> refreshToken) {
    // Everything this run needs lives under one object and goes with the frame, whatever the outcome.
    QObject run;
    auto* tokenRequests = new QNetworkAccessManager(&run);
    tokenRequests->setTransferTimeout(int(_limits.tokenRequest.count()));
    auto* flow = new QOAuth2AuthorizationCodeFlow(tokenRequests, &run);
    flow->setClientIdentifier(_settings.clientId);
    flow->setClientIdentifierSharedKey(_settings.clientSecret);
    flow->setAuthorizationUrl(_settings.authUri);
    flow->setAccessTokenUrl(_settings.tokenUri);
    flow->setScope(QString::fromLatin1(driveFileScope));
    GrantWatch watch(*flow, *tokenRequests);

    if (refreshToken) {
        flow->setReplyHandler(new QOAuthOobReplyHandler(&run));
        flow->setModifyParametersFunction(&trimRefreshParameters);
        flow->setRefreshToken(*refreshToken);
        watch.arm(_limits.tokenRequest);
        flow->refreshAccessToken();
    } else {
        auto* loopback = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, &run);
        if (!loopback->isListening()) {
            qCWarning(lcSignIn) << "Cannot listen on the loopback address for Google's answer";
            co_return std::nullopt;
        }
        loopback->setCallbackText(callbackPage);
        flow->setReplyHandler(loopback);
        flow->setModifyParametersFunction([pkce = Pkce::generate()](Stage stage, Parameters* parameters) {
            addAuthorizationCodeParameters(pkce, stage, parameters);
        });
        connect(flow, &QAbstractOAuth::authorizeWithBrowser, &run, &QDesktopServices::openUrl);
        // Once the browser has come back, the token endpoint has its own, shorter time.
        connect(flow, &QAbstractOAuth2::authorizationCallbackReceived, &watch,
                [&watch, this] { watch.arm(_limits.tokenRequest); });
        connect(this, &GoogleSignIn::browserSignInCancelled, &watch, [&watch] { watch.refuse(); });
        watch.arm(_limits.browser);
        flow->grant();
    }

    if (!co_await watch.granted()) {
        co_return std::nullopt;
    }
    GoogleAccount account{flow->token(), flow->expirationAt().toUTC()};
    if (!flow->refreshToken().isEmpty() && flow->refreshToken() != refreshToken) {
        co_await refresh_token_keyring::write(flow->refreshToken(), _limits.keyring);
    }
    co_return account;
}

#include "google_sign_in.moc"
