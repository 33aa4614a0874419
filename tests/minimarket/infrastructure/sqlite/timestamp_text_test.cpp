/*
 * Pins down the text form of timestamps in both directions: what timestampText writes, what
 * parseTimestampText accepts, and what each refuses with InvalidArgument. Writing has one form, in
 * UTC with three or six decimals, while reading also takes shorter times, other separators,
 * offsets and local times. The last test joins the two, so that a written instant reads back
 * unchanged to the microsecond.
 */
#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// Adds the parts to midnight UTC of the date. A fraction in milliseconds converts without loss, so
// cases may give 123ms or 123456us.
Instant utc(year_month_day date, hours h, minutes m, seconds s, microseconds fraction = {}) {
    return sys_days(date) + h + m + s + fraction;
}

struct Written {
    Instant instant;
    const char* text;
};

TEST(TimestampText, WritesUtcWithMillisecondsAndMicrosecondsOnlyWhenPresent) {
    // A single microsecond brings all six decimals, zeros included. One millisecond before the
    // epoch must fall on the previous day, so the split into days and seconds has to round down,
    // not towards zero.
    const Written cases[] = {
        {utc(2024y / 3 / 5, 14h, 7min, 9s, 123ms), "2024-03-05T14:07:09.123Z"},
        {utc(2024y / 3 / 5, 14h, 7min, 9s, 123456us), "2024-03-05T14:07:09.123456Z"},
        {utc(2024y / 3 / 5, 14h, 7min, 9s), "2024-03-05T14:07:09.000Z"},
        {utc(2024y / 3 / 5, 14h, 7min, 9s, 1us), "2024-03-05T14:07:09.000001Z"},
        {utc(2024y / 12 / 31, 23h, 59min, 59s, 999999us), "2024-12-31T23:59:59.999999Z"},
        {Instant(-1ms), "1969-12-31T23:59:59.999Z"},
        {utc(1y / 1 / 1, 0h, 0min, 0s), "0001-01-01T00:00:00.000Z"},
    };
    for (const auto& [instant, text] : cases) {
        EXPECT_EQ(timestampText(instant), text);
    }
}

TEST(TimestampText, RefusesYearsWithoutAFourDigitForm) {
    // Year 10000 needs a fifth digit and year -1 a sign; text with either would no longer sort by
    // time.
    EXPECT_THROW(timestampText(utc(10000y / 1 / 1, 0h, 0min, 0s)), InvalidArgument);
    EXPECT_THROW(timestampText(utc(-1y / 12 / 31, 0h, 0min, 0s)), InvalidArgument);
}

struct Parsed {
    const char* text;
    Instant instant;
};

TEST(TimestampText, ReadsIsoFormsAndConvertsThemToUtc) {
    const Instant moment = utc(2024y / 3 / 5, 14h, 7min, 9s, 123ms);
    // Decimals are a fraction, not a count: .1 is 100 ms, 23 less than .123. An offset is
    // subtracted, so 00:07 on the 6th at +10 is 14:07 on the 5th.
    const Parsed cases[] = {
        {"2024-03-05T14:07:09.123Z", moment},
        {"2024-03-05T14:07:09.123456Z", moment + 456us},
        {"2024-03-05T14:07:09.1Z", moment - 23ms},
        {"2024-03-05T14:07:09,123Z", moment},
        {"2024-03-05T14:07:09Z", moment - 123ms},
        {"2024-03-05T14:07Z", moment - 9s - 123ms},
        {"2024-03-05 14:07:09.123Z", moment},
        {"2024-03-05T11:07:09.123-03:00", moment},
        {"2024-03-05T16:07:09.123+0200", moment},
        {"2024-03-06T00:07:09.123+10", moment},
        {"2024-03-05T14:37:09.123+00:30", moment},
        // Without a zone the time is local: Santiago is UTC-3 in December and UTC-4 in July.
        {"2024-12-10T09:00:00", utc(2024y / 12 / 10, 12h, 0min, 0s)},
        {"2024-07-10T09:00:00.000250", utc(2024y / 7 / 10, 13h, 0min, 0s, 250us)},
        {"2024-12-10", utc(2024y / 12 / 10, 3h, 0min, 0s)},
    };
    for (const auto& [text, instant] : cases) {
        EXPECT_EQ(parseTimestampText(text), instant) << text;
    }
}

TEST(TimestampText, RefusesAnythingElse) {
    // Covers fields of the wrong width, days and hours that do not exist, a fraction of no digits
    // or of seven, incomplete or impossible offsets, and stray characters before, inside or after
    // the text.
    const char* cases[] = {
        "",
        "yesterday",
        "2024-3-05T14:07:09Z",
        "2024/03/05T14:07:09Z",
        "2024-02-30T00:00:00Z",
        "2024-13-01T00:00:00Z",
        "2024-03-05T24:00:00Z",
        "2024-03-05T14:60:00Z",
        "2024-03-05T14:07:60Z",
        "2024-03-05T14",
        "2024-03-05T14:07:09.Z",
        "2024-03-05T14:07:09.1234567Z",
        "2024-03-05T14:07:09.123 Z",
        "2024-03-05T14:07:09.123Zjunk",
        "2024-03-05T14:07:09.123z",
        "2024-03-05T14:07:09+25:00",
        "2024-03-05T14:07:09+03:75",
        "2024-03-05T14:07:09+3",
        "2024-03-05T14:07:09+03:",
        " 2024-03-05T14:07:09Z",
    };
    for (const char* text : cases) {
        EXPECT_THROW(parseTimestampText(text), InvalidArgument) << text;
    }
}

TEST(TimestampText, WrittenTextReadsBackAsTheSameInstant) {
    // Takes in a leap day, a fraction of exactly one millisecond, a second past the range of a
    // signed 32-bit time, and an instant before the epoch.
    const Instant instants[] = {
        utc(2024y / 2 / 29, 23h, 59min, 59s, 999999us),
        utc(1999y / 12 / 31, 0h, 0min, 0s, 1000us),
        utc(2038y / 1 / 19, 3h, 14min, 8s, 7us),
        Instant(-1us),
    };
    for (const Instant instant : instants) {
        EXPECT_EQ(parseTimestampText(timestampText(instant)), instant) << timestampText(instant);
    }
}

} // namespace
