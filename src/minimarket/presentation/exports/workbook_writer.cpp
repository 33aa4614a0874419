#include "minimarket/presentation/exports/export_files.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Excel counts days from 30 December 1899.
double excelSerial(QDate date) {
    return static_cast<double>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

double excelSerial(const QDateTime& local) {
    return excelSerial(local.date()) +
           static_cast<double>(local.time().msecsSinceStartOfDay()) / 86'400'000.0;
}

struct Formats {
    lxw_format* header;
    lxw_format* pesos;
    lxw_format* count;
    lxw_format* units;
    lxw_format* kilograms;
    lxw_format* percent;
    lxw_format* date;
    lxw_format* dateTime;
    lxw_format* totalText;
    lxw_format* totalPesos;
    lxw_format* totalCount;

    explicit Formats(lxw_workbook* workbook) {
        const auto make = [workbook](const char* numberFormat, bool bold) {
            lxw_format* format = workbook_add_format(workbook);
            if (numberFormat != nullptr) {
                format_set_num_format(format, numberFormat);
            }
            if (bold) {
                format_set_bold(format);
            }
            return format;
        };
        header = make(nullptr, true);
        format_set_bottom(header, LXW_BORDER_THIN);
        pesos = make("\"$\"#,##0", false);
        count = make("0", false);
        units = make("0", false);
        kilograms = make("0.000", false);
        percent = make("0.0", false);
        date = make("dd-mm-yyyy", false);
        dateTime = make("dd-mm-yyyy hh:mm", false);
        totalText = make(nullptr, true);
        format_set_top(totalText, LXW_BORDER_THIN);
        totalPesos = make("\"$\"#,##0", true);
        format_set_top(totalPesos, LXW_BORDER_THIN);
        totalCount = make("0", true);
        format_set_top(totalCount, LXW_BORDER_THIN);
    }
};

void writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const ExportCell& cell,
               ExportColumnKind kind, const Formats& formats, bool total) {
    if (const auto* text = std::get_if<QString>(&cell)) {
        if (!text->isEmpty()) {
            worksheet_write_string(sheet, row, column, text->toUtf8().constData(),
                                   total ? formats.totalText : nullptr);
        } else if (total) {
            worksheet_write_blank(sheet, row, column, formats.totalText);
        }
    } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
        lxw_format* format = kind == ExportColumnKind::pesos ? (total ? formats.totalPesos : formats.pesos)
                             : total                         ? formats.totalCount
                             : kind == ExportColumnKind::quantity ? formats.units
                                                                  : formats.count;
        worksheet_write_number(sheet, row, column, static_cast<double>(*whole), format);
    } else if (const auto* decimal = std::get_if<double>(&cell)) {
        worksheet_write_number(sheet, row, column, *decimal,
                               kind == ExportColumnKind::percent ? formats.percent : formats.kilograms);
    } else if (const auto* date = std::get_if<QDate>(&cell)) {
        worksheet_write_number(sheet, row, column, excelSerial(*date), formats.date);
    } else if (const auto* dateTime = std::get_if<QDateTime>(&cell)) {
        worksheet_write_number(sheet, row, column, excelSerial(*dateTime), formats.dateTime);
    } else if (total) {
        worksheet_write_blank(sheet, row, column, formats.totalText);
    }
}

void writeSheet(lxw_workbook* workbook, const ExportSheet& table, const Formats& formats) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, table.name.toUtf8().constData());
    // Widths are set before any cell: the constant-memory mode writes each row as it goes.
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             table.columns[c].width, nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                               table.columns[c].title.toUtf8().constData(), formats.header);
    }
    lxw_row_t row = 1;
    for (const ExportRow& cells : table.rows) {
        for (std::size_t c = 0; c < cells.size() && c < table.columns.size(); ++c) {
            writeCell(sheet, row, static_cast<lxw_col_t>(c), cells[c], table.columns[c].kind, formats, false);
        }
        ++row;
    }
    for (std::size_t c = 0; c < table.totals.size() && c < table.columns.size(); ++c) {
        writeCell(sheet, row, static_cast<lxw_col_t>(c), table.totals[c], table.columns[c].kind, formats,
                  true);
    }
}

} // namespace

std::optional<FileWriteFailure> writeWorkbook(const std::vector<ExportSheet>& sheets, const QString& path) {
    return writeFileSafely(path, [&sheets](const QString& temporaryPath) {
        const QByteArray fileName = QFile::encodeName(temporaryPath);
        // libxlsxwriter opens the file only when it closes the workbook and then tells little of why it
        // failed; opening it first gives the system's reason for a folder that refuses it.
        if (std::FILE* probe = std::fopen(fileName.constData(), "wb")) {
            std::fclose(probe);
        } else {
            return false;
        }
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
        if (workbook == nullptr) {
            errno = ENOMEM;
            return false;
        }
        const Formats formats(workbook);
        for (const ExportSheet& sheet : sheets) {
            writeSheet(workbook, sheet, formats);
        }
        errno = 0;
        const lxw_error closed = workbook_close(workbook);
        if (closed != LXW_NO_ERROR) {
            if (errno == 0) {
                errno = EIO;
            }
            return false;
        }
        return true;
    });
}
