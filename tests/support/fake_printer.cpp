/*
 * Plays the printer through socket signals, so connections are taken and bytes collected only
 * while an event loop runs; waitForJob supplies one for tests that have none. _accept decides by
 * behaviour what a connection does. The handlers it attaches share the received bytes, the time of
 * the first one and the ended flag across connections, and nothing resets them between jobs.
 */
#include "support/fake_printer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening socket whose connections take few bytes before the sender must wait: set before listen,
// the small receive buffer is inherited by every accepted connection and is not grown by the kernel.
int smallWindowListener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        throw std::runtime_error("Cannot listen on 127.0.0.1");
    }
    return fd;
}

} // namespace

FakePrinter::FakePrinter(Behaviour behaviour)
    : _behaviour(behaviour) {
    if (behaviour == Behaviour::neverReads) {
        _server.setSocketDescriptor(smallWindowListener());
    } else if (!_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("Cannot listen on 127.0.0.1");
    }
    connect(&_server, &QTcpServer::newConnection, this, &FakePrinter::_accept);
}

QString FakePrinter::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void FakePrinter::_accept() {
    while (QTcpSocket* peer = _server.nextPendingConnection()) {
        _peer = peer;
        if (_behaviour == Behaviour::neverReads) {
            // Qt would otherwise read ahead into a buffer of its own. The limit leaves the rest in
            // the kernel's small window, and with no handlers attached such a connection never
            // marks the job as ended.
            peer->setReadBufferSize(1);
            continue;
        }
        connect(peer, &QTcpSocket::readyRead, this, [this, peer] {
            // Zero means that no byte has come yet, so later reads leave the time alone.
            if (_firstByteAt == 0) {
                QElapsedTimer clock;
                clock.start();
                _firstByteAt = clock.msecsSinceReference();
            }
            _received.append(peer->readAll());
            if (_behaviour == Behaviour::hangsUpMidWrite && !_received.isEmpty()) {
                peer->abort();
            }
        });
        connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
            // After abort() the socket is already closed, but when the sender hangs up it is still
            // open and may hold the last bytes.
            if (peer->isOpen()) {
                _received.append(peer->readAll());
            }
            _ended = true;
        });
    }
}

bool FakePrinter::waitForJob(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!_ended && waited.elapsed() < timeoutMs) {
        // Turns of about 5 ms let the flag be checked often.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return _ended;
}

quint16 refusingPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
