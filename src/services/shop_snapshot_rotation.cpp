/*
 * Writes and reads the file names of the copies and picks the automatic copies that may go.
 * fileName and parse mirror each other, so time, kind and sales are recovered from the name alone.
 * snapshotsBeyondRotation orders the automatic copies newest first, lets a daily, a weekly and a
 * monthly pass add to one kept set, and returns the rest.
 */
#include "services/shop_snapshot_rotation.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <set>

namespace {

// Must stay in step with the digits in parse's pattern.
const QString timeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

QString kindText(ShopSnapshotKind kind) {
    switch (kind) {
    case ShopSnapshotKind::automatic:
        return QStringLiteral("auto");
    case ShopSnapshotKind::manual:
        return QStringLiteral("manual");
    case ShopSnapshotKind::beforeRestore:
        return QStringLiteral("antes-de-restaurar");
    }
    return {};
}

// Keeps the newest copy of each of the `count` latest periods that have one; the copies come newest
// first.
void keepNewestOfPeriods(const std::vector<std::size_t>& newestFirst,
                         const std::vector<ShopSnapshotName>& snapshots, int count,
                         const std::function<qint64(const QDate&)>& period, std::set<std::size_t>& kept) {
    // Counts periods that have a copy, not calendar periods: with a count of 2 and copies on the
    // 10th, again on the 10th and on the 3rd, the newest of the 10th and that of the 3rd stay. A
    // count of zero keeps none.
    std::set<qint64> seen;
    for (const std::size_t position : newestFirst) {
        if (static_cast<int>(seen.size()) >= count) {
            return;
        }
        if (seen.insert(period(snapshots[position].localTime.date())).second) {
            kept.insert(position);
        }
    }
}

} // namespace

QString ShopSnapshotName::fileName() const {
    return QStringLiteral("tienda_") + localTime.toString(timeFormat) + QLatin1Char('_') + kindText(kind) +
           QLatin1Char('_') + QString::number(sales) + QStringLiteral(".db");
}

std::optional<ShopSnapshotName> ShopSnapshotName::parse(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^tienda_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)_(auto|manual|antes-de-restaurar)_"
                       "(\\d{1,15})\\.db$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    ShopSnapshotName name;
    name.localTime = QDateTime::fromString(match.captured(1), timeFormat);
    // The pattern checks only digits; month 13 matches it and is turned away here.
    if (!name.localTime.isValid()) {
        return std::nullopt;
    }
    const QString kind = match.captured(2);
    name.kind = kind == QLatin1String("auto")     ? ShopSnapshotKind::automatic
                : kind == QLatin1String("manual") ? ShopSnapshotKind::manual
                                                  : ShopSnapshotKind::beforeRestore;
    // At most 15 digits get through the pattern, so the number always fits in 64 bits.
    name.sales = match.captured(3).toLongLong();
    return name;
}

std::vector<std::size_t> snapshotsBeyondRotation(const std::vector<ShopSnapshotName>& snapshots,
                                                 ShopSnapshotRotation rotation) {
    std::vector<std::size_t> automatic;
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        // Manual and before-restore copies are left out here, so they are never returned for
        // removal.
        if (snapshots[i].kind == ShopSnapshotKind::automatic) {
            automatic.push_back(i);
        }
    }
    std::stable_sort(automatic.begin(), automatic.end(), [&snapshots](std::size_t a, std::size_t b) {
        return snapshots[a].localTime > snapshots[b].localTime;
    });

    // Shared by the three passes: a copy that is the newest of its day and of its week is kept
    // once and uses a place in both.
    std::set<std::size_t> kept;
    keepNewestOfPeriods(automatic, snapshots, rotation.daily, &QDate::toJulianDay, kept);
    keepNewestOfPeriods(
        automatic, snapshots, rotation.weekly,
        [](const QDate& date) {
            int year = 0;
            // The week's own year goes into the key, so a 31 December in week 1 of the next year
            // shares its key with the January days of that week.
            const int week = date.weekNumber(&year);
            return qint64(year) * 100 + week;
        },
        kept);
    keepNewestOfPeriods(
        automatic, snapshots, rotation.monthly,
        [](const QDate& date) { return qint64(date.year()) * 100 + date.month(); }, kept);

    std::vector<std::size_t> removed;
    for (const std::size_t position : automatic) {
        if (!kept.contains(position)) {
            removed.push_back(position);
        }
    }
    // Back from time order to ascending positions in the caller's list.
    std::sort(removed.begin(), removed.end());
    return removed;
}
