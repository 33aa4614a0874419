/*
 * Turns instants into time stamp text and back. Writing gives one form, in UTC with a closing Z
 * and three or six fraction digits, while reading also takes a date alone, a space for the T,
 * missing seconds, numeric offsets, and text with no zone, which counts as local time. A separate
 * check tells whether text already has the layout that writing gives. Parsing moves a single
 * cursor from left to right, so the order of its calls is the grammar, and text that does not fit
 * throws InvalidArgument.
 */
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include "minimarket/domain/errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>

// Written by hand rather than through QDateTime: listing the sales parses one time stamp per stored sale,
// and the calendar arithmetic of <chrono> is a handful of integer operations.

namespace {

using namespace std::chrono;

// Fills the field from its last digit backwards, padding with zeros: 7 at width 2 becomes "07".
// The value must not be negative, and digits beyond the width are dropped.
char* writeDigits(char* out, std::int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

[[noreturn]] void refuse(std::string_view text) {
    throw InvalidArgument("Invalid time stamp: '" + std::string(text) + "'");
}

class Reader {
public:
    explicit Reader(std::string_view text)
        : _text(text) {}

    bool atEnd() const { return _position == _text.size(); }
    // The '\0' given at the end matches no digit or separator, so text cut short is refused
    // without bounds checks elsewhere.
    char peek() const { return atEnd() ? '\0' : _text[_position]; }

    bool skip(char expected) {
        if (peek() != expected) {
            return false;
        }
        ++_position;
        return true;
    }

    void expect(char expected) {
        if (!skip(expected)) {
            refuse(_text);
        }
    }

    // Exactly `count` decimal digits.
    int digits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (c < '0' || c > '9') {
                refuse(_text);
            }
            value = value * 10 + (c - '0');
            ++_position;
        }
        return value;
    }

    // One to six digits of a second, as microseconds.
    int fractionMicroseconds() {
        // Indexed by the number of digits read: ".12" gives 12 * 10000 = 120000 microseconds.
        static constexpr std::array<int, 7> scale{1, 100000, 10000, 1000, 100, 10, 1};
        int value = 0;
        int count = 0;
        while (peek() >= '0' && peek() <= '9') {
            // A seventh digit is refused rather than rounded, which also keeps the index inside
            // the table.
            if (++count > 6) {
                refuse(_text);
            }
            value = value * 10 + (peek() - '0');
            ++_position;
        }
        if (count == 0) {
            refuse(_text);
        }
        return value * scale[static_cast<std::size_t>(count)];
    }

private:
    std::string_view _text;
    std::size_t _position = 0;
};

// QTime holds only milliseconds, so of 123456 microseconds 123 go through Qt's local time
// conversion and the other 456 are added afterwards.
Instant fromLocalTime(const year_month_day& date, int hour, int minute, int second, int micros) {
    const QDateTime local(QDate(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                static_cast<int>(unsigned(date.day()))),
                          QTime(hour, minute, second, micros / 1000), Qt::LocalTime);
    return Instant(milliseconds(local.toMSecsSinceEpoch())) + microseconds(micros % 1000);
}

} // namespace

std::string timestampText(Instant instant) {
    // Rounds down, not towards zero, so the rest of the day is never negative: one microsecond
    // before 1970 becomes 1969-12-31T23:59:59.999999Z.
    const auto day = floor<days>(instant);
    const year_month_day date{day};
    const int year = static_cast<int>(date.year());
    if (year < 0 || year > 9999) {
        throw InvalidArgument("Time stamp out of range");
    }
    const std::int64_t micros = (instant - day).count();
    const std::int64_t secondOfDay = micros / 1'000'000;

    // The longest text takes 27 characters.
    std::array<char, 32> buffer{};
    char* out = buffer.data();
    out = writeDigits(out, year, 4);
    *out++ = '-';
    out = writeDigits(out, unsigned(date.month()), 2);
    *out++ = '-';
    out = writeDigits(out, unsigned(date.day()), 2);
    *out++ = 'T';
    out = writeDigits(out, secondOfDay / 3600, 2);
    *out++ = ':';
    out = writeDigits(out, secondOfDay / 60 % 60, 2);
    *out++ = ':';
    out = writeDigits(out, secondOfDay % 60, 2);
    *out++ = '.';
    const std::int64_t fraction = micros % 1'000'000;
    // 123000 is written as "123" and 123456 as "123456".
    out = fraction % 1000 == 0 ? writeDigits(out, fraction / 1000, 3) : writeDigits(out, fraction, 6);
    *out++ = 'Z';
    return std::string(buffer.data(), out);
}

// Checks layout only, not ranges: a month of 99 passes here, though parseTimestampText refuses it.
bool hasTimestampTextForm(std::string_view text) {
    // "2024-03-05T14:07:09.123Z" or "2024-03-05T14:07:09.123456Z", the last three digits not all zero.
    constexpr std::string_view pattern = "dddd-dd-ddTdd:dd:dd.ddd";
    // The length comes first, so back() and the indexing below never reach outside the text.
    if ((text.size() != 24 && text.size() != 27) || text.back() != 'Z') {
        return false;
    }
    const auto isDigit = [](char c) {
        return c >= '0' && c <= '9';
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd' ? !isDigit(text[i]) : text[i] != pattern[i]) {
            return false;
        }
    }
    if (text.size() == 27) {
        const std::string_view micros = text.substr(23, 3);
        return isDigit(micros[0]) && isDigit(micros[1]) && isDigit(micros[2]) && micros != "000";
    }
    return true;
}

Instant parseTimestampText(std::string_view text) {
    Reader reader(text);
    const int year = reader.digits(4);
    reader.expect('-');
    const int month = reader.digits(2);
    reader.expect('-');
    const int dayOfMonth = reader.digits(2);

    int hour = 0;
    int minute = 0;
    int second = 0;
    int micros = 0;
    if (reader.skip('T') || reader.skip(' ')) {
        hour = reader.digits(2);
        reader.expect(':');
        minute = reader.digits(2);
        if (reader.skip(':')) {
            second = reader.digits(2);
            if (reader.skip('.') || reader.skip(',')) {
                micros = reader.fractionMicroseconds();
            }
        }
    }

    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(dayOfMonth))};
    // ok() refuses days the month lacks, such as 30 February; a leap second written as 60 is
    // refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        refuse(text);
    }

    if (reader.atEnd()) {
        return fromLocalTime(date, hour, minute, second, micros);
    }

    int offsetMinutes = 0;
    if (!reader.skip('Z')) {
        const char sign = reader.peek();
        if (sign != '+' && sign != '-') {
            refuse(text);
        }
        reader.expect(sign);
        const int offsetHours = reader.digits(2);
        int extraMinutes = 0;
        // Takes "+02", "+0230" and "+02:30"; a colon with no minutes after it is refused.
        if (reader.skip(':') || !reader.atEnd()) {
            extraMinutes = reader.digits(2);
        }
        if (offsetHours > 23 || extraMinutes > 59) {
            refuse(text);
        }
        // The sign covers hours and minutes together: "-03:30" is -210.
        offsetMinutes = (offsetHours * 60 + extraMinutes) * (sign == '-' ? -1 : 1);
    }
    if (!reader.atEnd()) {
        refuse(text);
    }

    const auto wallClock = sys_days(date) + hours(hour) + std::chrono::minutes(minute) +
                           std::chrono::seconds(second) + microseconds(micros);
    // The offset is how far the wall clock is ahead of UTC, so it is subtracted: 14:00+02:00 is
    // 12:00 UTC.
    return wallClock - std::chrono::minutes(offsetMinutes);
}
