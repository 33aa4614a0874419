#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// What made a copy of the shop's store.
enum class ShopSnapshotKind {
    automatic,     // the daily one
    manual,        // "Respaldar ahora"
    beforeRestore, // the live store as it was just before a restore replaced it
};

// A copy of the shop's store as its file name describes it, in a local folder and in Drive alike:
// "tienda_2026-12-15_17-26-01_auto_1234.db" is an automatic copy taken at 17:26:01 local time on
// 15 December 2026, holding 1 234 sales. The name says all the lists need, so nothing is opened to list.
struct ShopSnapshotName {
    QDateTime localTime;
    ShopSnapshotKind kind = ShopSnapshotKind::automatic;
    std::int64_t sales = 0;

    QString fileName() const;
    // None for any other name: files that are not the program's copies are never touched.
    static std::optional<ShopSnapshotName> parse(const QString& fileName);
};

// How many copies of each reach the rotation keeps.
struct ShopSnapshotRotation {
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
};

// The positions of the copies that the rotation removes. Only automatic copies are ever removed: the
// newest one of each of the `daily` latest days that have one is kept, so is the newest of each of the
// `weekly` latest ISO weeks and of the `monthly` latest months; every other automatic copy goes.
// Manual copies and those taken before a restore are always kept.
std::vector<std::size_t> snapshotsBeyondRotation(const std::vector<ShopSnapshotName>& snapshots,
                                                 ShopSnapshotRotation rotation = {});
