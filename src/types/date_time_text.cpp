/*
 * Builds an Instant from ISO 8601 text, working in microseconds from 1970. One Cursor moves
 * through the text from year to zone, and each part is checked as it is read, so the first misfit
 * ends the parse with nothing. The date and time are then joined into a wall-clock count, as if
 * the reading were UTC. That count is shifted by the written offset, or by the system's local
 * offset when the text names no zone.
 */
#include "types/date_time_text.h"

#include <QDateTime>
#include <cstdint>

namespace {

// Checked before days become microseconds: 100,000,000 days are 8.64e18 microseconds, which still
// fits in 64 bits, while a year such as 999999 would overflow.
constexpr std::int64_t maxDaysFromEpoch = 100'000'000;
constexpr std::int64_t microsPerSecond = 1'000'000;
constexpr std::int64_t secondsPerDay = 86'400;

// Reads the text left to right; every step either consumes what it expects or leaves the position.
class Cursor {
public:
    explicit Cursor(std::string_view text)
        : _text(text) {}

    bool atEnd() const { return _position == _text.size(); }
    char peek() const { return atEnd() ? '\0' : _text[_position]; }

    bool skip(char expected) {
        // peek gives '\0' at the end of the text, so the atEnd test keeps that marker from
        // matching a character to skip.
        if (peek() == expected && !atEnd()) {
            ++_position;
            return true;
        }
        return false;
    }

    // Exactly `count` digits as a number.
    std::optional<int> digits(int count) {
        if (_text.size() - _position < static_cast<std::size_t>(count)) {
            return std::nullopt;
        }
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = _text[_position + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        // Moves only once all the digits are accepted, so a failed read leaves the position where
        // it was and the caller can try something else.
        _position += static_cast<std::size_t>(count);
        return value;
    }

    // The run of digits starting here, however long.
    std::string_view digitRun() {
        const std::size_t start = _position;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            ++_position;
        }
        return _text.substr(start, _position - start);
    }

private:
    std::string_view _text;
    std::size_t _position = 0;
};

bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar (year 0 is 1 BC).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Counting the year from March puts the leap day last, so January and February belong to the
    // year before. For 1970-01-01 this gives year 1969, era 4, year of era 369, day of year 306
    // and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are moved down first: year -1 gives era -1
    // and year of era 399, which keeps the year of era from going negative.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// How far local time is ahead of UTC at that instant, in seconds.
std::int64_t localOffsetSecondsAt(std::int64_t utcMicros) {
    const qint64 millis = utcMicros / 1000;
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toLocalTime().offsetFromUtc();
}

// The instant whose local wall-clock reading is `wallMicros` (a reading taken as if it were UTC). The
// offset is looked up at the estimate and once more at the corrected instant, so that a reading near a
// change of offset takes the offset in force at that time.
std::int64_t localToUtc(std::int64_t wallMicros) {
    const std::int64_t first = wallMicros - localOffsetSecondsAt(wallMicros) * microsPerSecond;
    // Starts again from wallMicros, so the second offset replaces the first instead of being added
    // to it.
    return wallMicros - localOffsetSecondsAt(first) * microsPerSecond;
}

struct Zone {
    bool local = true;
    int offsetMinutes = 0; // east of UTC
};

// Reads "Z" or a signed offset, with one optional space before it. "-0330" gives -(3 * 60 + 30) =
// -210 minutes, and "+03" leaves the minutes at zero. Text after a complete designator stays
// unread for the caller to check.
std::optional<Zone> readZone(Cursor& in) {
    in.skip(' ');
    if (in.skip('Z') || in.skip('z')) {
        return Zone{.local = false};
    }
    const char sign = in.peek();
    if (!in.skip('+') && !in.skip('-')) {
        return std::nullopt;
    }
    const auto hours = in.digits(2);
    if (!hours || *hours > 23) {
        return std::nullopt;
    }
    int minutes = 0;
    if (!in.atEnd()) {
        in.skip(':');
        const auto readMinutes = in.digits(2);
        if (!readMinutes || *readMinutes > 59) {
            return std::nullopt;
        }
        minutes = *readMinutes;
    }
    const int offset = *hours * 60 + minutes;
    return Zone{.local = false, .offsetMinutes = sign == '-' ? -offset : offset};
}

} // namespace

std::optional<Instant> parseIsoDateTime(std::string_view text) {
    Cursor in(text);

    const char yearSign = in.peek();
    const bool signedYear = in.skip('+') || in.skip('-');
    const std::string_view yearDigits = in.digitRun();
    // Without a hyphen the year's digits run into the month's: the basic form has exactly four.
    std::int64_t year = 0;
    std::string_view monthAndDay;
    // A run of eight digits is year, month and day together: "20240305" gives year 2024 and
    // "0305". After a sign the same run is refused below as too long for a year.
    if (yearDigits.size() == 8 && !signedYear) {
        monthAndDay = yearDigits.substr(4);
        for (char c : yearDigits.substr(0, 4)) {
            year = year * 10 + (c - '0');
        }
    } else {
        if (yearDigits.size() < 4 || yearDigits.size() > 6) {
            return std::nullopt;
        }
        for (char c : yearDigits) {
            year = year * 10 + (c - '0');
        }
    }
    if (yearSign == '-') {
        year = -year;
    }

    int month = 0;
    int day = 0;
    if (!monthAndDay.empty()) {
        month = (monthAndDay[0] - '0') * 10 + (monthAndDay[1] - '0');
        day = (monthAndDay[2] - '0') * 10 + (monthAndDay[3] - '0');
    } else {
        const bool hyphen = in.skip('-');
        const auto readMonth = in.digits(2);
        // The second hyphen must match the first, so "2024-0305" is refused.
        if (!readMonth || (hyphen != in.skip('-'))) {
            return std::nullopt;
        }
        const auto readDay = in.digits(2);
        if (!readDay) {
            return std::nullopt;
        }
        month = *readMonth;
        day = *readDay;
    }
    // The order matters: daysInMonth indexes a table, so it is called only once the month is known
    // to be 1 to 12. February 29 passes in 2024 and fails in 2023.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
        return std::nullopt;
    }

    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t fractionMicros = 0;
    // Without a designator the zone stays local, so a date alone means local midnight.
    Zone zone;
    if (!in.atEnd()) {
        if (!in.skip('T') && !in.skip('t') && !in.skip(' ')) {
            return std::nullopt;
        }
        const auto readHour = in.digits(2);
        if (!readHour || *readHour > 23) {
            return std::nullopt;
        }
        hour = *readHour;
        // Reads minutes or seconds with an optional colon before them. A single stray digit
        // without a colon also returns true but stays unread, and readZone then refuses it.
        const auto timePart = [&in](int& into) {
            const bool colon = in.skip(':');
            const auto value = in.digits(2);
            if (!value) {
                return !colon; // a lone colon is an error, nothing at all ends the time
            }
            into = *value;
            return into <= 59;
        };
        const char beforeMinutes = in.peek();
        if (beforeMinutes == ':' || (beforeMinutes >= '0' && beforeMinutes <= '9')) {
            if (!timePart(minute)) {
                return std::nullopt;
            }
            const char beforeSeconds = in.peek();
            if (beforeSeconds == ':' || (beforeSeconds >= '0' && beforeSeconds <= '9')) {
                if (!timePart(second)) {
                    return std::nullopt;
                }
                if (in.skip('.') || in.skip(',')) {
                    const std::string_view fraction = in.digitRun();
                    if (fraction.empty()) {
                        return std::nullopt;
                    }
                    std::int64_t scale = 100'000;
                    // Each digit weighs a tenth of the one before: ".5" adds 5 * 100,000 = 500,000
                    // microseconds, and digits past the sixth are read but not added.
                    for (std::size_t i = 0; i < fraction.size() && i < 6; ++i, scale /= 10) {
                        fractionMicros += (fraction[i] - '0') * scale;
                    }
                }
            }
        }
        if (!in.atEnd()) {
            const auto readZoneDesignator = readZone(in);
            if (!readZoneDesignator || !in.atEnd()) {
                return std::nullopt;
            }
            zone = *readZoneDesignator;
        }
    }

    const std::int64_t days = daysFromCivil(year, month, day);
    if (days > maxDaysFromEpoch || days < -maxDaysFromEpoch) {
        return std::nullopt;
    }
    const std::int64_t wallMicros =
        (days * secondsPerDay + hour * 3600 + minute * 60 + second) * microsPerSecond + fractionMicros;
    // An offset east of UTC is subtracted: 14:07+03:00 is 11:07 UTC, and 14:07-03:00 is 17:07 UTC.
    const std::int64_t utcMicros = zone.local
                                       ? localToUtc(wallMicros)
                                       : wallMicros - std::int64_t{zone.offsetMinutes} * 60 * microsPerSecond;
    return Instant(std::chrono::microseconds(utcMicros));
}
