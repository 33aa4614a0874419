#pragma once

#include "minimarket/presentation/exports/export_sheet.h"
#include "minimarket/presentation/exports/safe_file_write.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

enum class ExportFormat {
    // A workbook (.xlsx) with one sheet per table: dates as dates, amounts as whole numbers shown "$1.990",
    // the header row frozen and the totals row in bold.
    workbook,
    // One CSV file per table, named after the chosen one with the table's suffix
    // (brenlo_ventas_2026-11.csv -> brenlo_ventas_2026-11_ventas.csv): UTF-8 with a byte-order mark, ";"
    // between fields, a decimal comma, dates dd-MM-yyyy, amounts as plain whole numbers.
    csv,
};

// Writes an export's tables as their rows come, so that a long period is written while it is still being
// read. Everything goes to temporary files beside the chosen name until finish puts them in place; a
// writer dropped before that leaves nothing behind. Used from one thread.
class ExportFileWriter {
public:
    // The tables in the file's order: their names and suffixes. A table's columns are taken from its
    // first rows' call (append, or finish for a table that gets all its rows there).
    static std::unique_ptr<ExportFileWriter> open(ExportFormat format, const QString& path,
                                                  const std::vector<ExportSheet>& tables);
    virtual ~ExportFileWriter() = default;

    // More rows of the table at that position, after those given before, under the columns of `table`.
    // A failure stops the writing and is told by finish.
    virtual void append(std::size_t position, const ExportSheet& table) = 0;
    // The tables' last rows and their totals, then the files put in place; answers why it failed, in the
    // owner's words. With CSV, a file that cannot be put in place leaves those before it in place.
    virtual std::optional<FileWriteFailure> finish(const std::vector<ExportSheet>& tables) = 0;
};

// The whole tables written at once, through ExportFileWriter.
std::optional<FileWriteFailure> writeExport(ExportFormat format, const std::vector<ExportSheet>& tables,
                                            const QString& path);
inline std::optional<FileWriteFailure> writeWorkbook(const std::vector<ExportSheet>& tables,
                                                     const QString& path) {
    return writeExport(ExportFormat::workbook, tables, path);
}
inline std::optional<FileWriteFailure> writeCsvFiles(const std::vector<ExportSheet>& tables,
                                                     const QString& chosenPath) {
    return writeExport(ExportFormat::csv, tables, chosenPath);
}

// The file that the CSV export writes a table to.
QString csvPathFor(const QString& chosenPath, const ExportSheet& table);

// Made by ExportFileWriter::open.
std::unique_ptr<ExportFileWriter> openWorkbookWriter(const QString& path,
                                                     const std::vector<ExportSheet>& tables);
std::unique_ptr<ExportFileWriter> openCsvWriter(const QString& chosenPath,
                                                const std::vector<ExportSheet>& tables);
