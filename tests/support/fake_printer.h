#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A receipt printer on 127.0.0.1, on a port of its own, that behaves as the test asks: it takes every byte
// until the sender hangs up, takes the connection and never reads (out of paper), or hangs up after the
// first bytes (the lid opened mid-print).
class FakePrinter : public QObject {
    Q_OBJECT

public:
    enum class Behaviour { takesEverything, neverReads, hangsUpMidWrite };

    explicit FakePrinter(Behaviour behaviour = Behaviour::takesEverything);

    quint16 port() const { return _server.serverPort(); }
    QString address() const;
    // Every byte of every connection, in order.
    const QByteArray& received() const { return _received; }
    // Whether a sender has hung up after sending.
    bool jobEnded() const { return _ended; }
    // Runs the event loop until a job has ended or the time is up.
    bool waitForJob(int timeoutMs);
    // When the first byte arrived, by QElapsedTimer::msecsSinceReference.
    qint64 firstByteAt() const { return _firstByteAt; }

private:
    void _accept();

    QTcpServer _server;
    Behaviour _behaviour;
    QByteArray _received;
    QPointer<QTcpSocket> _peer;
    bool _ended = false;
    qint64 _firstByteAt = 0;
};

// A port on 127.0.0.1 where nothing listens: connecting is refused.
quint16 refusingPort();
