#pragma once

#include "minimarket/domain/sale_summary_list.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

// A period of the reports: the local days from first to last, both included.
struct ReportRange {
    QDate first;
    QDate last;

    static ReportRange day(QDate day) { return {day, day}; }
    // A whole month, given any of its days.
    static ReportRange month(QDate anyDay);
    bool contains(QDate day) const { return day >= first && day <= last; }
    bool isMonth() const { return *this == month(first); }
    bool operator==(const ReportRange&) const = default;

    // The file name proposed for its export, without extension: brenlo_ventas_2026-11 for a whole
    // month, brenlo_ventas_2026-11-03 for a day, brenlo_ventas_2026-11-03_a_2026-11-17 otherwise.
    QString exportBaseName() const;
};

// The positions of the list's sales on the local days of the range, cancelled ones included, oldest
// first.
std::vector<std::uint32_t> salesInRange(const SaleSummaryList& sales, ReportRange range);
