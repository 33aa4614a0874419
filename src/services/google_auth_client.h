#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The HTTP client through which every Drive request goes: it sends each request with the signed-in
// account's authorisation headers, each replacing a header of the same name. A small value, copied by
// every operation, so that a later sign-in never changes the headers of a request already under way.
class GoogleAuthClient {
public:
    GoogleAuthClient(QNetworkAccessManager& http, QList<std::pair<QByteArray, QByteArray>> headers);

    // The reply belongs to the caller. A body device must stay open until the reply has finished.
    QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, QIODevice* body = nullptr) const;
    QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body) const;
    QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, QHttpMultiPart* body) const;

private:
    QNetworkRequest _authorised(QNetworkRequest request) const;

    QNetworkAccessManager* _http;
    QList<std::pair<QByteArray, QByteArray>> _headers;
};
