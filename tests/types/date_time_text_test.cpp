/*
 * Checks parseIsoDateTime through tables of texts. Accepted forms are compared with microsecond
 * counts worked out from one known day, refused texts must give nothing, and texts without a zone
 * are compared with Qt's reading of local time. The last group depends on the time zone that the
 * test program sets before it runs.
 */
#include "types/date_time_text.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Microseconds since 1970 in UTC, or nothing.
std::optional<std::int64_t> micros(std::string_view text) {
    // Keeps a refusal as an empty optional, so a wrongly refused text fails the comparison instead
    // of being dereferenced.
    const auto parsed = parseIsoDateTime(text);
    return parsed ? std::optional(parsed->time_since_epoch().count()) : std::nullopt;
}

struct Case {
    std::string text;
    std::optional<std::int64_t> expected;
};

TEST(ParseIsoDateTime, ReadsTheFormsOfIso8601InUtcOrWithAnOffset) {
    const std::int64_t day = 1709596800LL * 1000000; // 2024-03-05T00:00:00Z
    const std::int64_t hour = 3600LL * 1000000;
    // An offset is subtracted to reach UTC: 14:00 at +03:00 is 11:00, and at -0300 it is 17:00.
    // Digits past the microsecond are cut, not rounded: .123456789 gives 123456. Times before 1970
    // are negative, and year -000001 starts 365 days before year 0000.
    const std::vector<Case> cases{
        {"2024-03-05T00:00:00Z", day},
        {"2024-03-05T14:07:09.123Z", day + 14 * hour + (7 * 60 + 9) * 1000000LL + 123000},
        {"2024-03-05T14:07:09.123456789Z", day + 14 * hour + (7 * 60 + 9) * 1000000LL + 123456},
        {"2024-03-05T14:07:09,5Z", day + 14 * hour + (7 * 60 + 9) * 1000000LL + 500000},
        {"2024-03-05 14:07Z", day + 14 * hour + 7 * 60 * 1000000LL},
        {"2024-03-05T14Z", day + 14 * hour},
        {"20240305T140709Z", day + 14 * hour + (7 * 60 + 9) * 1000000LL},
        {"2024-03-05T14:00:00+03:00", day + 11 * hour},
        {"2024-03-05T14:00:00-0300", day + 17 * hour},
        {"2024-03-05T14:00:00-03", day + 17 * hour},
        {"2024-03-05T14:00:00.000 z", day + 14 * hour},
        {"1969-12-31T23:59:59Z", -1000000},
        {"2024-02-29T00:00:00Z", day - 5 * 24 * hour},
        {"0000-01-01T00:00:00Z", -62167219200LL * 1000000},
        {"+002024-03-05T00:00:00Z", day},
        {"-000001-01-01T00:00:00Z", -62198755200LL * 1000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(micros(c.text), c.expected) << c.text;
    }
}

TEST(ParseIsoDateTime, RefusesWhatIsNotADateTime) {
    // Some of these have a correct form but no valid value: 2023 has no 29 February and April has
    // no day 31. Year +999999 would need about 3.1e19 microseconds, beyond the 9.2e18 that a
    // signed 64-bit count holds.
    for (const char* text : {"",
                             "2024",
                             "2024-03",
                             "2024-3-5",
                             "2024/03/05",
                             "05-03-2024",
                             "2024-03-05T",
                             "2024-03-05T1",
                             "2024-03-05T14:",
                             "2024-03-05T14:07:",
                             "2024-03-05T14:07:09.",
                             "2024-03-05T14:07:09Zjunk",
                             "2024-03-05T14:07:09+3",
                             "2024-03-05T14:07:09+24:00",
                             "2024-13-01",
                             "2024-00-10",
                             "2023-02-29",
                             "2024-04-31",
                             "2024-03-05T24:00:00",
                             "2024-03-05T12:60:00",
                             "2024-03-05T12:00:60",
                             "2024-0305",
                             "1234567-01-01",
                             "+999999-01-01T00:00:00Z",
                             " 2024-03-05",
                             "2024-03-05x"}) {
        EXPECT_EQ(parseIsoDateTime(text), std::nullopt) << text;
    }
}

// The test process runs in Chile's time zone (UTC-3 in March 2024, UTC-4 in July).
TEST(ParseIsoDateTime, ATimeWithoutZoneIsLocalTime) {
    // March and July fall on different sides of the clock change, so a single fixed offset would
    // fail one of them. The bare date stands for local midnight.
    for (const char* text : {"2024-03-05T11:00:00", "2024-07-05T10:00:00", "2024-03-05"}) {
        const QDateTime local = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        ASSERT_TRUE(local.isValid()) << text;
        EXPECT_EQ(micros(text), local.toMSecsSinceEpoch() * 1000) << text;
    }
    // Uses no Qt, so it also fails if the process ran in UTC, where the loop above could still
    // pass: 11:00 at UTC-3 is 14:00 UTC.
    EXPECT_EQ(micros("2024-03-05T11:00:00"), micros("2024-03-05T14:00:00Z"));
}

} // namespace
