#pragma once

#include "minimarket/domain/instant.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QtGlobal>

// Stored UTC instants in the computer's local time. The zone's offset is looked up once for each stretch
// between two of its transitions and reused for every instant inside that stretch, so that placing a long
// list of sales, newest first, on local days costs little more than a division per sale.
class LocalTime {
public:
    LocalTime();

    // The local wall-clock date and time, carrying the offset in force at that instant.
    QDateTime dateTime(Instant at);
    // The local calendar date.
    QDate date(Instant at);

private:
    // Seconds east of UTC at that instant (milliseconds since the epoch).
    int _offsetAt(qint64 utcMs);

    QTimeZone _zone;
    // The offset holds for every instant in [_stretchBegin, _stretchEnd); empty until the first lookup.
    qint64 _stretchBegin = 0;
    qint64 _stretchEnd = 0;
    int _offsetSeconds = 0;
};

// A local date and time as sales are listed: "dd/MM/yyyy HH:mm".
QString formatSaleDateTime(const QDateTime& local);
