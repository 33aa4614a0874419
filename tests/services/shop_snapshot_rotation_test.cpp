#include "services/shop_snapshot_rotation.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

ShopSnapshotName at(const char* localTime, ShopSnapshotKind kind = ShopSnapshotKind::automatic) {
    return {QDateTime::fromString(QString::fromLatin1(localTime), QStringLiteral("yyyy-MM-dd HH:mm")), kind,
            10};
}

// One automatic copy a day at 21:00, the last one on `last`.
std::vector<ShopSnapshotName> daily(QDate last, int days) {
    std::vector<ShopSnapshotName> copies;
    for (int i = days - 1; i >= 0; --i) {
        copies.push_back({QDateTime(last.addDays(-i), QTime(21, 0)), ShopSnapshotKind::automatic, 10});
    }
    return copies;
}

std::vector<std::string> removedTimes(const std::vector<ShopSnapshotName>& copies) {
    std::vector<std::string> times;
    for (const std::size_t position : snapshotsBeyondRotation(copies)) {
        times.push_back(
            copies[position].localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
    }
    return times;
}

TEST(ShopSnapshotRotation, KeepsSevenDaysFourWeeksTwelveMonthsAndEveryManualCopy) {
    using Kind = ShopSnapshotKind;
    struct Case {
        const char* what;
        std::vector<ShopSnapshotName> copies;
        std::vector<std::string> removed;
    };
    const Case cases[] = {
        {"nothing to remove", daily(QDate(2026, 12, 10), 7), {}},
        // Tuesday 1 to Thursday 10 December: the 3 oldest days fall out; their week's newest copy is
        // Sunday 6, kept as a day.
        {"ten days",
         daily(QDate(2026, 12, 10), 10),
         {"2026-12-01 21:00", "2026-12-02 21:00", "2026-12-03 21:00"}},
        {"two copies on one day: the newest stands for it",
         {at("2026-12-10 08:00"), at("2026-12-10 20:00"), at("2026-12-09 20:00")},
         {"2026-12-10 08:00"}},
        {"manual copies and those before a restore are never removed",
         {at("2020-01-01 10:00", Kind::manual), at("2020-01-02 10:00", Kind::beforeRestore),
          at("2020-01-01 11:00", Kind::manual), at("2020-01-03 10:00", Kind::automatic),
          at("2020-01-03 09:00", Kind::automatic)},
         {"2020-01-03 09:00"}},
        {"a manual copy takes no automatic copy's place",
         {at("2026-12-10 21:00", Kind::manual), at("2026-12-10 20:00"), at("2026-12-10 19:00")},
         {"2026-12-10 19:00"}},
        {"weeks reach past the days: the newest copy of each of the four latest weeks",
         {at("2026-12-10 21:00"), at("2026-12-02 21:00"), at("2026-12-01 21:00"), at("2026-11-24 21:00"),
          at("2026-11-17 21:00"), at("2026-11-10 21:00"), at("2026-11-03 21:00"), at("2026-11-02 21:00")},
         // Days: 10/12, 2/12, 1/12, 24/11, 17/11, 10/11, 3/11; weeks 50, 49, 48, 47; months 12, 11.
         {"2026-11-02 21:00"}},
        {"months reach back a year: the newest copy of each of the twelve latest months",
         {at("2026-12-10 21:00"), at("2026-01-31 21:00"), at("2026-01-15 21:00"), at("2025-12-31 21:00"),
          at("2025-11-30 21:00"), at("2025-10-31 21:00"), at("2025-09-30 21:00"), at("2025-08-31 21:00"),
          at("2025-07-31 21:00"), at("2025-06-30 21:00"), at("2025-05-31 21:00"), at("2025-04-30 21:00"),
          at("2025-03-31 21:00"), at("2025-02-28 21:00")},
         // The days keep the 7 newest (15 January among them); the twelve latest months with a copy
         // are December 2026, January 2026 and December back to March 2025.
         {"2025-02-28 21:00"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(removedTimes(c.copies), c.removed) << c.what;
    }
}

TEST(ShopSnapshotRotation, AYearOfDailyCopiesKeepsTwentyOfThem) {
    // Thursday 10 December 2026 and 400 days before: 7 days (4-10 December), 2 more weeks (29 and 22
    // November; the newer weeks' newest copies are days already), 11 more months (30 November back to
    // 31 January; December's is a day already).
    const std::vector<ShopSnapshotName> copies = daily(QDate(2026, 12, 10), 400);
    EXPECT_EQ(copies.size() - snapshotsBeyondRotation(copies).size(), 20U);
}

TEST(ShopSnapshotName, NamesAndReadsBack) {
    const ShopSnapshotName name{QDateTime(QDate(2026, 12, 15), QTime(17, 26, 1)),
                                ShopSnapshotKind::beforeRestore, 1234};
    EXPECT_EQ(name.fileName(), QStringLiteral("tienda_2026-12-15_17-26-01_antes-de-restaurar_1234.db"));
    const std::optional<ShopSnapshotName> read = ShopSnapshotName::parse(name.fileName());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->localTime, name.localTime);
    EXPECT_EQ(read->kind, ShopSnapshotKind::beforeRestore);
    EXPECT_EQ(read->sales, 1234);
    for (const char* other :
         {"tienda_2026-12-15_17-26-01_auto_12.db.part", "tienda_en_curso_1.part",
          "auto_2026-12-15_17-26-01.db", "tienda_2026-13-15_17-26-01_auto_12.db", "brenlo_minimarket.db"}) {
        EXPECT_FALSE(ShopSnapshotName::parse(QString::fromLatin1(other))) << other;
    }
}

} // namespace
