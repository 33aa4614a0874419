// The fake Google as a process of its own, so that the transfer benchmark measures the memory of the
// program alone. It prints the root it serves at on its first line, then serves until it is ended.
// Besides the fake's own endpoints it offers a plain copy of bytes over the same loopback: POST
// /plain/sink takes a body and throws it away, GET /plain/source?bytes=N sends N bytes.

#include "support/fake_google.h"

#include <QCoreApplication>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <cstdio>

namespace {

class TransferServer : public FakeGoogle {
protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        const QString path = request.url().path();
        if (path == QLatin1String("/plain/sink")) {
            respond(socket, 200, "text/plain", QByteArray::number(request.body().size()));
            return true;
        }
        if (path == QLatin1String("/plain/source")) {
            const qint64 bytes = request.query().queryItemValue(QStringLiteral("bytes")).toLongLong();
            if (_source.size() != bytes) {
                _source = QByteArray(bytes, 'x'); // made once, as a stored file is
            }
            respond(socket, 200, "application/octet-stream", _source);
            return true;
        }
        return FakeGoogle::handleRequest(request, socket);
    }

private:
    QByteArray _source;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TransferServer server;
    std::printf("%s\n", server.root().toString().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
