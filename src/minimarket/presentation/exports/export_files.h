#pragma once

#include "minimarket/presentation/exports/export_sheet.h"
#include "minimarket/presentation/exports/safe_file_write.h"

#include <QString>
#include <optional>
#include <vector>

// A workbook (.xlsx) with one sheet per table: dates as dates, amounts as whole numbers shown "$1.990",
// the header row frozen and the totals row in bold.
std::optional<FileWriteFailure> writeWorkbook(const std::vector<ExportSheet>& sheets, const QString& path);

// One CSV file per table, named after the chosen one with the table's suffix
// (brenlo_ventas_2026-11.csv -> brenlo_ventas_2026-11_ventas.csv): UTF-8 with a byte-order mark, ";"
// between fields, a decimal comma, dates dd-MM-yyyy, amounts as plain whole numbers. Stops at the first
// file that cannot be written; the files already written stay.
std::optional<FileWriteFailure> writeCsvFiles(const std::vector<ExportSheet>& sheets,
                                              const QString& chosenPath);
// The file that writeCsvFiles writes a table to.
QString csvPathFor(const QString& chosenPath, const ExportSheet& sheet);
// A table as the CSV file's bytes.
QByteArray csvBytes(const ExportSheet& sheet);
