#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/sale_summary_list.h"
#include "minimarket/presentation/exports/export_sheet.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/reports/report_range.h"
#include "minimarket/presentation/reports/sales_report.h"

#include <QDate>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The three sheets of an export, "Resumen diario", "Ventas" and "Líneas", filled one sale at a time in
// the order of salesInRange. The daily figures are the reports' own (ReportFigures), so that a day of
// the workbook reads as the day in the daily report.
class SalesExportBuilder {
public:
    explicit SalesExportBuilder(ReportRange range);

    // Where "Ventas" and "Líneas" stand among the sheets.
    static constexpr std::size_t salesSheet = 1;
    static constexpr std::size_t linesSheet = 2;

    // A sale with its lines. Sales outside the range are ignored; a cancelled sale is listed in "Ventas"
    // and counted as cancelled, its lines left out.
    void add(const Sale& sale);
    // The sheets as they stand, without their rows: names, suffixes and columns (the daily summary's
    // columns are sure only once every sale was added).
    std::vector<ExportSheet> sheets() const;
    // The rows of "Ventas" and of "Líneas" added since the last call, taken out of the builder, each under
    // its sheet's columns: a long period goes to the file while it is still being read.
    std::pair<ExportSheet, ExportSheet> takeRows();
    // The sheets, taken out of the builder: a year of lines is not copied on the way to the file.
    std::vector<ExportSheet> takeSheets() &&;

private:
    struct Day {
        ReportFigures figures; // counted sales only, as the reports count them
        int cancelled = 0;
        std::int64_t cash = 0;
        std::int64_t card = 0;
        std::int64_t transfer = 0;

        void add(const Sale& sale, const SaleSummary& summary);
    };

    ExportSheet dailySheet() const;

    ReportRange _range;
    LocalTime _localTime;
    std::map<QDate, Day> _days;
    ExportSheet _sales;
    ExportSheet _lines;
    Day _period; // the days added up

    std::int64_t _linesTotal = 0;
};
