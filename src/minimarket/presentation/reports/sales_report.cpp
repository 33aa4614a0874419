#include "minimarket/presentation/reports/sales_report.h"

#include "minimarket/presentation/formatters/local_time.h"

#include <algorithm>
#include <unordered_map>

std::int64_t chargedPesos(const SaleSummary& sale) {
    return sale.hasCashTotal ? sale.cashTotalPesos : sale.grossTotalPesos;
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

void ReportFigures::add(const SaleSummary& sale) {
    ++count;
    charged = addPesos(charged, chargedPesos(sale));
    gross = addPesos(gross, sale.grossTotalPesos);
    rounding = addPesos(rounding, sale.cashRoundingDeltaPesos);
    cost = addPesos(cost, sale.costPesos);
    costedGross = addPesos(costedGross, sale.costedGrossPesos);
    linesWithoutCost += sale.linesWithoutCost;
}

std::optional<double> ReportFigures::margin() const {
    const std::int64_t costedNet = netOfGross(costedGross);
    if (costedGross == 0 || costedNet == 0) {
        return std::nullopt;
    }
    return static_cast<double>(costedNet - cost) / static_cast<double>(costedNet);
}

ReportFigures reportFigures(const SaleSummaryList& sales, const std::vector<std::uint32_t>& positions) {
    ReportFigures figures;
    for (const std::uint32_t position : positions) {
        figures.add(sales[position]);
    }
    return figures;
}

std::vector<ReportGroup> groupSales(const SaleSummaryList& sales, ReportPeriod period) {
    LocalTime localTime;
    std::vector<ReportGroup> groups;
    std::unordered_map<qint64, std::size_t> groupOfKey; // Julian day of the key -> position in groups
    // Sales come newest first, so most fall on the local day of the sale before: its group is reused
    // without working out the key again.
    std::size_t lastGroup = 0;
    qint64 lastDay = 0;
    for (std::uint32_t i = 0; i < sales.size(); ++i) {
        const SaleSummary& sale = sales[i];
        if (sale.cancelled) {
            continue;
        }
        const qint64 day = localTime.date(sale.occurredAt).toJulianDay();
        if (groups.empty() || day != lastDay) {
            QDate key = QDate::fromJulianDay(day);
            if (period == ReportPeriod::month) {
                key = QDate(key.year(), key.month(), 1);
            }
            const auto [found, isNew] = groupOfKey.try_emplace(key.toJulianDay(), groups.size());
            if (isNew) {
                groups.push_back({.key = key, .positions = {}, .figures = {}});
            }
            lastGroup = found->second;
            lastDay = day;
        }
        ReportGroup& group = groups[lastGroup];
        group.positions.push_back(i);
        group.figures.add(sale);
    }
    std::sort(groups.begin(), groups.end(),
              [](const ReportGroup& a, const ReportGroup& b) { return a.key > b.key; });
    return groups;
}
