/*
 * Chooses the workbook or the CSV writer by format; a whole export skips the appends and hands its
 * complete tables to finish, which writes them and puts them in place.
 */
#include "minimarket/presentation/exports/export_files.h"

std::unique_ptr<ExportFileWriter> ExportFileWriter::open(ExportFormat format, const QString& path,
                                                         const std::vector<ExportSheet>& tables) {
    return format == ExportFormat::workbook ? openWorkbookWriter(path, tables) : openCsvWriter(path, tables);
}

std::optional<FileWriteFailure> writeExport(ExportFormat format, const std::vector<ExportSheet>& tables,
                                            const QString& path) {
    return ExportFileWriter::open(format, path, tables)->finish(tables);
}
