/*
 * Adds up what each sale charged into one slot per local day or local hour, for the charts. Both
 * functions trust the positions to be valid for the list and do not look at whether a sale was
 * cancelled.
 */
#include "minimarket/presentation/reports/takings_chart_data.h"

#include "minimarket/domain/value_objects.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/reports/sales_report.h"

std::vector<std::int64_t> takingsPerDay(const SaleSummaryList& sales,
                                        const std::vector<std::uint32_t>& positions, QDate month) {
    std::vector<std::int64_t> perDay(static_cast<std::size_t>(month.daysInMonth()), 0);
    LocalTime localTime;
    for (const std::uint32_t position : positions) {
        const SaleSummary& sale = sales[position];
        const QDate day = localTime.date(sale.occurredAt);
        // A group's sales all fall in its month; a stray one is not drawn on another month's day.
        if (day.year() != month.year() || day.month() != month.month()) {
            continue;
        }
        // Days count from 1 and slots from 0: the 3rd goes to slot 2.
        std::int64_t& slot = perDay[static_cast<std::size_t>(day.day() - 1)];
        slot = addPesos(slot, chargedPesos(sale));
    }
    return perDay;
}

std::array<std::int64_t, 24> takingsPerHour(const SaleSummaryList& sales,
                                            const std::vector<std::uint32_t>& positions) {
    std::array<std::int64_t, 24> perHour{};
    LocalTime localTime;
    for (const std::uint32_t position : positions) {
        const SaleSummary& sale = sales[position];
        // Only the hour is looked at, so sales at 10:15 and 10:50 share slot 10, and positions
        // from several days would be added together.
        std::int64_t& slot =
            perHour[static_cast<std::size_t>(localTime.dateTime(sale.occurredAt).time().hour())];
        slot = addPesos(slot, chargedPesos(sale));
    }
    return perHour;
}
