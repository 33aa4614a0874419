#pragma once

#include "minimarket/domain/sale_summary_list.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What a sale brought in: its cash total when it has one (cash sales), otherwise its gross total.
std::int64_t chargedPesos(const SaleSummary& sale);

// The part of a gross amount that is not IVA (19 %): gross / 1.19 to the nearest peso, halves away from
// zero, worked out exactly in integers.
std::int64_t netOfGross(std::int64_t grossPesos);

// The takings of a group of sales, in whole pesos. Charged is always gross plus rounding.
struct ReportFigures {
    int count = 0;
    std::int64_t charged = 0;
    std::int64_t gross = 0;
    std::int64_t rounding = 0;
    // The cost of the goods sold, as kept with each line when it was sold; the gross of the lines that
    // have a cost, and how many have none.
    std::int64_t cost = 0;
    std::int64_t costedGross = 0;
    std::int64_t linesWithoutCost = 0;

    void add(const SaleSummary& sale);
    // Worked out once on the group's gross sum, never per sale.
    std::int64_t net() const { return netOfGross(gross); }
    std::int64_t tax() const { return gross - net(); }
    std::int64_t profit() const { return net() - cost; }
    // Profit over net of the lines with a cost only, so that goods of unknown cost do not pass for pure
    // profit; none when no line has a cost (or their net is nothing).
    std::optional<double> margin() const;
};

// The figures of the sales at those positions of the list.
ReportFigures reportFigures(const SaleSummaryList& sales, const std::vector<std::uint32_t>& positions);

enum class ReportPeriod { day, month };

// The sales of one local day, or of one local month (keyed by its first day).
struct ReportGroup {
    QDate key;
    std::vector<std::uint32_t> positions; // in the grouped list, in the list's order
    ReportFigures figures;
};

// Groups the sales that are not cancelled by the local day or month of their time, latest group first.
// Within a group the sales keep the order of the list (the sales model's: newest first).
std::vector<ReportGroup> groupSales(const SaleSummaryList& sales, ReportPeriod period);
