/*
 * Turns UTC instants into local date-times and calendar days. Both conversions floor the instant
 * to milliseconds and then ask _offsetAt, which replaces the cached stretch when the instant lies
 * outside it. A conversion can therefore change the object, and jumping between distant periods
 * costs a new zone query at each jump.
 */
#include "minimarket/presentation/formatters/local_time.h"

#include <QLocale>
#include <chrono>
#include <limits>

namespace {

constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;
// QDate's Julian day of 1970-01-01.
constexpr qint64 epochJulianDay = 2440588;

qint64 epochMs(Instant at) {
    return std::chrono::floor<std::chrono::milliseconds>(at).time_since_epoch().count();
}

// C++ division truncates towards zero, which would put local times before 1970 a day late. For -1
// ms the quotient is 0 with remainder -1, so the result becomes -1, which is 1969-12-31.
qint64 floorDiv(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

LocalTime::LocalTime()
    : _zone(QTimeZone::systemTimeZone()) {}

QDateTime LocalTime::dateTime(Instant at) {
    const qint64 ms = epochMs(at);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, _offsetAt(ms));
}

QDate LocalTime::date(Instant at) {
    const qint64 ms = epochMs(at);
    const qint64 localMs = ms + qint64(_offsetAt(ms)) * 1000;
    return QDate::fromJulianDay(epochJulianDay + floorDiv(localMs, msPerDay));
}

int LocalTime::_offsetAt(qint64 utcMs) {
    if (utcMs >= _stretchBegin && utcMs < _stretchEnd) {
        return _offsetSeconds;
    }
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    _offsetSeconds = _zone.offsetFromUtc(utc);
    _stretchBegin = std::numeric_limits<qint64>::min();
    _stretchEnd = std::numeric_limits<qint64>::max();
    if (_zone.hasTransitions()) {
        // The last transition at or before the instant, and the first one after it.
        const QTimeZone::OffsetData previous = _zone.previousTransition(utc.addMSecs(1));
        // An invalid transition means there is none on this side, so the stretch stays open there.
        if (previous.atUtc.isValid()) {
            _stretchBegin = previous.atUtc.toMSecsSinceEpoch();
        }
        const QTimeZone::OffsetData next = _zone.nextTransition(utc);
        if (next.atUtc.isValid()) {
            _stretchEnd = next.atUtc.toMSecsSinceEpoch();
        }
    }
    return _offsetSeconds;
}

QString formatSaleDateTime(const QDateTime& local) {
    return QLocale(QLocale::Spanish, QLocale::Chile).toString(local, QStringLiteral("dd/MM/yyyy HH:mm"));
}
