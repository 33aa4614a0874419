// The fake Google as a process of its own: for the transfer benchmark, which measures the memory of the
// program alone, and for trying the real program against it. It prints the root it serves at on its
// first line, then serves until it is ended. Besides the fake's own endpoints it offers a plain copy of
// bytes over the same loopback: POST /plain/sink takes a body and throws it away, GET
// /plain/source?bytes=N sends N bytes.
//
//   brenlo_fake_google_server [--backup <name>]...
//
// puts backups of those names in the backup folder, each made at the local time its name carries
// ("auto_2024-12-08_12-00-05.db").

#include "support/fake_google.h"

#include <QCoreApplication>
#include <QHttpServerRequest>
#include <QRegularExpression>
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
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != QLatin1String("--backup")) {
            continue;
        }
        const QString name = arguments[++i];
        if (!server.backupFolder()) {
            server.addFolder(QStringLiteral("brenlovan_backups"));
        }
        const QString id =
            server.addFile(name, *server.backupFolder(), QByteArray(24 * 1024 + name.size() * 997, 'b'));
        static const QRegularExpression stamp(
            QStringLiteral("_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)\\.db$"));
        const auto match = stamp.match(name);
        if (match.hasMatch()) {
            server.file(id).createdTime =
                QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss")).toUTC();
        }
    }
    std::printf("%s\n", server.root().toString().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
