/*
 * Works out the bounds and export name of a report period and picks the sales whose local day
 * falls in it.
 */
#include "minimarket/presentation/reports/report_range.h"

#include "minimarket/presentation/formatters/local_time.h"

ReportRange ReportRange::month(QDate anyDay) {
    const QDate first(anyDay.year(), anyDay.month(), 1);
    // The last day is included, hence the minus one: November is the 1st plus 29 days, the 30th.
    return {first, first.addDays(first.daysInMonth() - 1)};
}

QString ReportRange::exportBaseName() const {
    const QString prefix = QStringLiteral("brenlo_ventas_");
    // The month is tested first, or it would get the name with two dates.
    if (isMonth()) {
        return prefix + first.toString(QStringLiteral("yyyy-MM"));
    }
    if (first == last) {
        return prefix + first.toString(Qt::ISODate);
    }
    return prefix + first.toString(Qt::ISODate) + QStringLiteral("_a_") + last.toString(Qt::ISODate);
}

std::vector<std::uint32_t> salesInRange(const SaleSummaryList& sales, ReportRange range) {
    LocalTime localTime;
    std::vector<std::uint32_t> positions;
    // The list is newest first; walked from its end, the positions come oldest first.
    for (std::size_t i = sales.size(); i-- > 0;) {
        if (range.contains(localTime.date(sales[i].occurredAt))) {
            positions.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return positions;
}
