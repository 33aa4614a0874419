/*
 * Parses a printer's address and sends it a job over TCP, suspending the coroutine during each
 * wait. Connecting and writing each get the full limit, so a call may take about twice that long;
 * closing uses what the write left over. Success means that the socket's buffer was emptied, not
 * that the paper came out.
 */
#include "minimarket/infrastructure/printing/printer_error.h"
#include "minimarket/infrastructure/printing/receipt_transports.h"

#include <QCoro/QCoroAbstractSocket>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

// Qt reads a wait of -1 as no limit at all, so the result is kept at zero or above.
std::chrono::milliseconds left(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime()));
}

[[noreturn]] void failedToConnect(const QTcpSocket& socket) {
    const std::string detail = socket.errorString().toStdString();
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        throw PrinterError(PrinterError::Cause::refused, detail);
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
        throw PrinterError(PrinterError::Cause::unreachable, detail);
    default:
        throw PrinterError(PrinterError::Cause::timedOut, "Printer did not answer in time");
    }
}

} // namespace

// The outputs may already be changed when this returns false, so they count only after true. For
// "printer:9101" the last colon is at 7, which gives the host "printer" and the port 9101.
bool parsePrinterAddress(const QString& address, QString& host, quint16& port, quint16 defaultPort) {
    const QString text = address.trimmed();
    port = defaultPort;
    qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return false;
        }
        host = text.mid(1, close - 1);
        // After the bracket there may be a colon or the end of the text: "[x]:9101" has its colon
        // at 3, while "[x]y" is refused.
        colon = close + 1 < text.size() && text.at(close + 1) == QLatin1Char(':') ? close + 1 : -1;
        if (colon < 0 && close + 1 != text.size()) {
            return false;
        }
    } else if (colon >= 0 && text.indexOf(QLatin1Char(':')) != colon) {
        host = text; // an IPv6 address without a port
        colon = -1;
    } else {
        host = colon >= 0 ? text.left(colon) : text;
    }
    if (colon >= 0) {
        bool numeric = false;
        const uint value = text.mid(colon + 1).toUInt(&numeric);
        // An empty port, as in "host:", is not numeric and is refused too, rather than replaced by
        // the default.
        if (!numeric || value == 0 || value > 65535) {
            return false;
        }
        port = static_cast<quint16>(value);
    }
    return !host.isEmpty() && !host.contains(QLatin1Char(' '));
}

QCoro::Task<> sendToNetworkPrinter(QString host, quint16 port, QByteArray job,
                                   std::chrono::milliseconds limit) {
    QTcpSocket socket;
    QDeadlineTimer deadline(limit);
    socket.connectToHost(host, port);
    if (!co_await qCoro(socket).waitForConnected(left(deadline))) {
        failedToConnect(socket);
    }

    // The write has a limit of its own: a printer out of paper takes the connection and then no bytes.
    deadline.setRemainingTime(limit);
    // This just queues the bytes in the socket; they leave while the loop below waits.
    socket.write(job);
    while (socket.bytesToWrite() > 0) {
        const auto written = co_await qCoro(socket).waitForBytesWritten(left(deadline));
        // Checked before the deadline, so a lost connection is reported as such and not as a
        // timeout.
        if (socket.state() != QAbstractSocket::ConnectedState) {
            throw PrinterError(PrinterError::Cause::closedMidWrite, socket.errorString().toStdString());
        }
        if (!written && deadline.hasExpired()) {
            throw PrinterError(PrinterError::Cause::timedOut, "Printer took no bytes in time");
        }
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        // The result is ignored: the job has been handed over, so a slow close is no failure.
        co_await qCoro(socket).waitForDisconnected(left(deadline));
    }
}
