#include "minimarket/presentation/reports/sales_report.h"

#include "minimarket/presentation/formatters/local_time.h"

#include <algorithm>
#include <unordered_map>

std::int64_t chargedPesos(const Sale& sale) {
    return sale.cashTotalPesos().value_or(sale.grossTotalPesos());
}

std::int64_t netOfGross(std::int64_t grossPesos) {
    // gross / 1.19 = gross * 100 / 119 = 100 q + 100 r / 119 for gross = 119 q + r, so no product can
    // overflow. The remainder's share rounds half away from zero; it is never exactly a half anyway,
    // since 119 is odd.
    const std::int64_t quotient = grossPesos / 119;
    const std::int64_t remainder = grossPesos % 119; // takes the sign of the gross
    const std::int64_t share =
        remainder >= 0 ? (200 * remainder + 119) / 238 : -((-200 * remainder + 119) / 238);
    return 100 * quotient + share;
}

void ReportFigures::add(const Sale& sale) {
    ++count;
    charged = addPesos(charged, chargedPesos(sale));
    gross = addPesos(gross, sale.grossTotalPesos());
    rounding = addPesos(rounding, sale.cashRoundingDeltaPesos());
}

ReportFigures reportFigures(const std::vector<Sale>& sales) {
    ReportFigures figures;
    for (const Sale& sale : sales) {
        figures.add(sale);
    }
    return figures;
}

std::vector<ReportGroup> groupSales(const std::vector<Sale>& sales, ReportPeriod period) {
    LocalTime localTime;
    std::vector<ReportGroup> groups;
    std::unordered_map<qint64, std::size_t> groupOfKey; // Julian day of the key -> position in groups
    // Sales come newest first, so most fall on the local day of the sale before: its group is reused
    // without working out the key again.
    std::size_t lastGroup = 0;
    qint64 lastDay = 0;
    for (std::size_t i = 0; i < sales.size(); ++i) {
        const Sale& sale = sales[i];
        if (sale.cancelledAt()) {
            continue;
        }
        const qint64 day = localTime.date(sale.occurredAt()).toJulianDay();
        if (groups.empty() || day != lastDay) {
            QDate key = QDate::fromJulianDay(day);
            if (period == ReportPeriod::month) {
                key = QDate(key.year(), key.month(), 1);
            }
            const auto [found, isNew] = groupOfKey.try_emplace(key.toJulianDay(), groups.size());
            if (isNew) {
                groups.push_back({.key = key, .saleIndexes = {}, .figures = {}});
            }
            lastGroup = found->second;
            lastDay = day;
        }
        ReportGroup& group = groups[lastGroup];
        group.saleIndexes.push_back(i);
        group.figures.add(sale);
    }
    std::sort(groups.begin(), groups.end(),
              [](const ReportGroup& a, const ReportGroup& b) { return a.key > b.key; });
    return groups;
}
