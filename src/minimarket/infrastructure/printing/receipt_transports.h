#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

// The ways an ESC/POS job reaches a printer. Each waits without blocking the event loop, gives up once
// connecting or writing takes longer than the limit, and fails with a PrinterError naming the cause.

// A network printer at host:port (raw TCP, usually port 9100).
QCoro::Task<> sendToNetworkPrinter(QString host, quint16 port, QByteArray job,
                                   std::chrono::milliseconds limit);

// A printer's device file (/dev/usb/lp0, a serial port), written without blocking.
QCoro::Task<> sendToDeviceFile(QString path, QByteArray job, std::chrono::milliseconds limit);

// A CUPS queue, as a raw job through libcups. libcups only blocks, so the job is handed to it on a
// thread of its own; a queue that does not answer in time is reported as such and left to finish.
QCoro::Task<> sendToCupsQueue(QString queue, QByteArray job, std::chrono::milliseconds limit);

// "host" or "host:port" (an IPv6 address in brackets when it carries a port). False when unreadable.
bool parsePrinterAddress(const QString& address, QString& host, quint16& port, quint16 defaultPort);
