/*
 * Adds the account's headers to a request and hands it to the network manager, whichever kind of
 * body it carries.
 */
#include "services/google_auth_client.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// The manager is not owned and must outlive this client and its copies.
GoogleAuthClient::GoogleAuthClient(QNetworkAccessManager& http,
                                   QList<std::pair<QByteArray, QByteArray>> headers)
    : _http(&http)
    , _headers(std::move(headers)) {}

// Changes its own copy of the request, so a caller can send the same one again through a client
// with newer headers.
QNetworkRequest GoogleAuthClient::_authorised(QNetworkRequest request) const {
    for (const auto& [name, value] : _headers) {
        request.setRawHeader(name, value);
    }
    return request;
}

QNetworkReply* GoogleAuthClient::send(QNetworkRequest request, const QByteArray& verb,
                                      QIODevice* body) const {
    return _http->sendCustomRequest(_authorised(std::move(request)), verb, body);
}

QNetworkReply* GoogleAuthClient::send(QNetworkRequest request, const QByteArray& verb,
                                      const QByteArray& body) const {
    return _http->sendCustomRequest(_authorised(std::move(request)), verb, body);
}

QNetworkReply* GoogleAuthClient::send(QNetworkRequest request, const QByteArray& verb,
                                      QHttpMultiPart* body) const {
    return _http->sendCustomRequest(_authorised(std::move(request)), verb, body);
}
