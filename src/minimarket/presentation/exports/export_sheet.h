#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

// A table as the exports write it, to a workbook's sheet or to a CSV file: the same columns, rows and
// totals for both, so that the two never tell different figures.

enum class ExportColumnKind {
    text,
    count,    // a whole number
    pesos,    // whole pesos, shown "$1.990"
    quantity, // units as whole numbers (std::int64_t), kilograms with three decimals (double)
    percent,  // a share in percent with one decimal (double): 12.5 for 12,5 %
    date,
    dateTime, // local wall-clock time
};

struct ExportColumn {
    QString title;
    ExportColumnKind kind = ExportColumnKind::text;
    double width = 12; // in characters, for the workbook
};

// An empty cell, a text, a whole number, a decimal number (kilograms), a date or a local date and time.
using ExportCell = std::variant<std::monostate, QString, std::int64_t, double, QDate, QDateTime>;
using ExportRow = std::vector<ExportCell>;

struct ExportSheet {
    QString name;       // the workbook's sheet: "Resumen diario"
    QString fileSuffix; // the CSV file's: brenlo_ventas_2026-11_resumen_diario.csv
    std::vector<ExportColumn> columns;
    std::vector<ExportRow> rows;
    ExportRow totals; // written last, in bold in a workbook; empty for none
};
