#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/sale_summary_list.h"
#include "minimarket/presentation/exports/export_sheet.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/reports/report_range.h"
#include "minimarket/presentation/reports/sales_report.h"

#include <QDate>
#include <map>
#include <optional>
#include <vector>

// The three sheets of an export, "Resumen diario", "Ventas" and "Líneas", filled one sale at a time in
// the order of salesInRange. The daily figures are the reports' own (ReportFigures), so that a day of
// the workbook reads as the day in the daily report.
class SalesExportBuilder {
public:
    explicit SalesExportBuilder(ReportRange range);

    // A sale with its lines. Sales outside the range are ignored; a cancelled sale is listed in "Ventas"
    // and counted as cancelled, its lines left out.
    void add(const Sale& sale);
    // The sheets, taken out of the builder: a year of lines is not copied on the way to the file.
    std::vector<ExportSheet> takeSheets() &&;

private:
    struct Day {
        ReportFigures figures; // counted sales only, as the reports count them
        int cancelled = 0;
        std::int64_t cash = 0;
        std::int64_t card = 0;
        std::int64_t transfer = 0;
    };

    ExportSheet dailySheet() const;

    ReportRange _range;
    LocalTime _localTime;
    std::map<QDate, Day> _days;
    ExportSheet _sales;
    ExportSheet _lines;
    ReportFigures _salesTotals;
    std::int64_t _linesTotal = 0;
};
