/*
 * Checks LocalTime, which turns stored instants into local date and time, against Qt's own
 * conversion through the system zone. Two tests feed the same probe instants through one
 * LocalTime, once from newest to oldest and once shuffled, so an answer may not depend on the
 * instant asked before. A third fixes the written form of a few sales near midnight. The expected
 * texts there hold only when the process runs in Santiago's zone.
 */
#include "minimarket/presentation/formatters/local_time.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

Instant instantOfMs(qint64 ms) {
    return Instant(std::chrono::milliseconds(ms));
}

// What the C library's local time says of the instant.
QDateTime systemLocal(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

// Every 20 minutes over two years of Santiago's clock changes, plus the millisecond either side of each
// change.
std::vector<qint64> probeInstants() {
    const qint64 from = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    std::vector<qint64> instants;
    // Clock changes fall on the grid or between its steps; 20 minutes gives 72 probes a day.
    for (qint64 ms = from; ms < to; ms += 20 * 60 * 1000) {
        instants.push_back(ms);
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const auto& transition : zone.transitions(QDateTime::fromMSecsSinceEpoch(from, Qt::UTC),
                                                   QDateTime::fromMSecsSinceEpoch(to, Qt::UTC))) {
        const qint64 at = transition.atUtc.toMSecsSinceEpoch();
        // The last millisecond of the old offset and the first of the new one show a boundary that
        // is off by one. They are appended at the end, so the list is not in order, and an instant
        // already on the grid appears twice.
        instants.insert(instants.end(), {at - 1, at, at + 1});
    }
    return instants;
}

void expectAgreesWithTheSystem(const std::vector<qint64>& instants) {
    // One object serves the whole list, so whatever it may keep from one call is put to the test
    // by the next.
    LocalTime localTime;
    for (qint64 ms : instants) {
        const QDateTime expected = systemLocal(ms);
        const QDateTime shown = localTime.dateTime(instantOfMs(ms));
        ASSERT_EQ(shown.date(), expected.date()) << ms;
        ASSERT_EQ(shown.time(), expected.time()) << ms;
        // The offset is compared as well, because when clocks go back the same date and time occur
        // twice and only the offset tells them apart.
        ASSERT_EQ(shown.offsetFromUtc(), expected.offsetFromUtc()) << ms;
        ASSERT_EQ(localTime.date(instantOfMs(ms)), expected.date()) << ms;
    }
}

TEST(LocalTime, AgreesWithTheSystemAcrossClockChangesNewestFirst) {
    std::vector<qint64> instants = probeInstants();
    // Sorting through reverse iterators puts the largest instant first.
    std::sort(instants.rbegin(), instants.rend());
    expectAgreesWithTheSystem(instants);
}

TEST(LocalTime, AgreesWithTheSystemInAnyOrder) {
    std::vector<qint64> instants = probeInstants();
    // The fixed seed repeats the same order on each run of a build, so a failure can be
    // reproduced.
    std::shuffle(instants.begin(), instants.end(), std::mt19937(7));
    expectAgreesWithTheSystem(instants);
}

TEST(LocalTime, ShowsLateEveningSalesOnTheirLocalDay) {
    struct Case {
        const char* utc;
        const char* shown;
    };
    // 02:30 UTC on 15 December less three hours is 23:30 on the 14th, so the sale belongs to the
    // day before its UTC date. The last row shows that seconds are cut and not rounded:
    // 12:05:59.999 reads 09:05.
    const Case cases[] = {
        {"2026-12-15T02:30:00Z", "14/12/2026 23:30"}, // UTC-3 in summer
        {"2026-12-15T03:00:00Z", "15/12/2026 00:00"},
        {"2026-06-15T03:30:00Z", "14/06/2026 23:30"}, // UTC-4 in winter
        {"2026-12-14T12:05:59.999Z", "14/12/2026 09:05"},
    };
    LocalTime localTime;
    for (const Case& c : cases) {
        const QDateTime utc = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODateWithMs);
        ASSERT_TRUE(utc.isValid()) << c.utc;
        EXPECT_EQ(formatSaleDateTime(localTime.dateTime(instantOfMs(utc.toMSecsSinceEpoch()))),
                  QString::fromLatin1(c.shown))
            << c.utc;
    }
}

} // namespace
