/*
 * Condenses a sale into a flat record, then folds its lines into the cost figures one by one
 * through addLineCost.
 */
#include "minimarket/domain/sale_summary.h"

SaleSummary summaryOf(const Sale& sale) {
    // The cost fields are not named here and start at their default of 0, from which the loop adds
    // up.
    SaleSummary summary{
        .occurredAt = sale.occurredAt(),
        .grossTotalPesos = sale.grossTotalPesos(),
        .cashTotalPesos = sale.cashTotalPesos().value_or(0),
        .cashRoundingDeltaPesos = sale.cashRoundingDeltaPesos(),
        .saleRow = 0,
        .firstLineRow = 0,
        .storeRead = 0,
        .lineCount = static_cast<std::uint32_t>(sale.lines().size()),
        .number = static_cast<std::uint32_t>(sale.number()),
        .paymentMethod = sale.paymentMethod(),
        .hasCashTotal = sale.cashTotalPesos().has_value(),
        .cancelled = sale.cancelledAt().has_value(),
        .linesScattered = false,
    };
    for (const SaleLine& line : sale.lines()) {
        addLineCost(summary, line.costPesos(), line.subtotalPesos());
    }
    return summary;
}

// Cost and gross grow together, so they cover the same lines: one sold for 1000 at cost 700 and
// one for 500 without cost leave 700, 1000 and a count of 1.
void addLineCost(SaleSummary& summary, std::optional<std::int64_t> lineCostPesos,
                 std::int64_t subtotalPesos) {
    if (!lineCostPesos) {
        ++summary.linesWithoutCost;
        return;
    }
    summary.costPesos = addPesos(summary.costPesos, *lineCostPesos);
    summary.costedGrossPesos = addPesos(summary.costedGrossPesos, subtotalPesos);
}
