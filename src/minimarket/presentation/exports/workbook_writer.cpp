/*
 * Writes the tables of an export into an Excel workbook through libxlsxwriter, under a temporary
 * name until the end. The constructor creates every sheet, append puts the header on a sheet at
 * its first use and then its rows, and finish adds the last rows and the totals, closes the
 * workbook and calls putFileInPlace. Cells pass through writeCell, which picks a format by the
 * type held and the column's kind. The first failure stays in _error as an errno value: append
 * then does nothing and finish reports it.
 */
#include "minimarket/presentation/exports/export_files.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <xlsxwriter.h>

namespace {

// Excel counts days from 30 December 1899.
double excelSerial(QDate date) {
    // 30 December 1899 gives 0 and 1 January 2024 gives 45292. The count agrees with Excel's own
    // from 1 March 1900 on.
    return static_cast<double>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

// The time becomes the fraction of the day gone by: 18:00 is 64,800,000 of 86,400,000 ms and adds
// 0.75. No time zone is converted here, so the caller passes local time.
double excelSerial(const QDateTime& local) {
    return excelSerial(local.date()) +
           static_cast<double>(local.time().msecsSinceStartOfDay()) / 86'400'000.0;
}

// The workbook owns these formats and frees them when it is closed, so the pointers must not be
// used after workbook_close.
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
            // Without a number format the cell keeps the general one, as text needs.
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
        // The quotes make "$" literal text. The comma stands for the thousands separator, which
        // the spreadsheet program shows by its own regional settings.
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
        // An empty text leaves no cell in an ordinary row. In the totals row it becomes a blank
        // cell with a format, so that the top border runs on without a gap.
        if (!text->isEmpty()) {
            worksheet_write_string(sheet, row, column, text->toUtf8().constData(),
                                   total ? formats.totalText : nullptr);
        } else if (total) {
            worksheet_write_blank(sheet, row, column, formats.totalText);
        }
    } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
        // The pesos kind is tested first, then the totals row, then the quantity kind: a total in
        // a quantity column therefore gets totalCount and not units.
        lxw_format* format = kind == ExportColumnKind::pesos ? (total ? formats.totalPesos : formats.pesos)
                             : total                         ? formats.totalCount
                             : kind == ExportColumnKind::quantity ? formats.units
                                                                  : formats.count;
        // Worksheet numbers are doubles, which hold whole numbers exactly up to 2^53.
        worksheet_write_number(sheet, row, column, static_cast<double>(*whole), format);
    } else if (const auto* decimal = std::get_if<double>(&cell)) {
        // The percent format only sets one decimal and does not multiply by 100, so the cell must
        // hold 34.6 and not 0.346. Any other decimal is shown as kilograms: 1.5 reads 1.500.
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

class WorkbookWriter : public ExportFileWriter {
public:
    // A failure here does not throw: it is kept in _error, and the caller hears of it from finish.
    WorkbookWriter(const QString& path, const std::vector<ExportSheet>& tables)
        : _path(path) {
        const QByteArray fileName = QFile::encodeName(temporaryPathFor(path));
        // libxlsxwriter opens the file only when it closes the workbook and then tells little of why it
        // failed; opening it first gives the system's reason for a folder that refuses it.
        std::FILE* probe = std::fopen(fileName.constData(), "wb");
        if (probe == nullptr) {
            _error = errno;
            return;
        }
        std::fclose(probe);
        lxw_workbook_options options{};
        // In this mode a row is flushed once a later one begins, so the rows of a sheet must be
        // written from top to bottom and cannot be changed afterwards.
        options.constant_memory = LXW_TRUE;
        _workbook = workbook_new_opt(fileName.constData(), &options);
        if (_workbook == nullptr) {
            _error = ENOMEM;
            return;
        }
        _formats.emplace(_workbook);
        // Every sheet now, in the file's order; each sheet's rows may then come in any order of sheets.
        for (const ExportSheet& table : tables) {
            // The index in _sheets is the table's position, which append and finish use to find
            // the sheet.
            _sheets.push_back({workbook_add_worksheet(_workbook, table.name.toUtf8().constData()), 0});
        }
    }

    ~WorkbookWriter() override {
        if (_finished) {
            return;
        }
        // Dropped unfinished: the temporary files go, nothing is put in place.
        if (_workbook != nullptr) {
            // Closing is what frees the workbook, but it also writes the file, so the removal has
            // to come after it.
            workbook_close(_workbook);
        }
        std::remove(QFile::encodeName(temporaryPathFor(_path)).constData());
    }
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void append(std::size_t position, const ExportSheet& table) override {
        // This comes before the lookup because _sheets is empty when the constructor failed.
        if (_error != 0) {
            return;
        }
        Sheet& sheet = _sheets.at(position);
        // Row 0 belongs to the header, so a next row of 0 means that the sheet was not started.
        // The header is written even if the table brings no rows.
        if (sheet.nextRow == 0) {
            start(sheet, table);
        }
        for (const ExportRow& cells : table.rows) {
            writeRow(sheet, table, cells, false);
        }
    }

    std::optional<FileWriteFailure> finish(const std::vector<ExportSheet>& tables) override {
        for (std::size_t position = 0; position < tables.size() && _error == 0; ++position) {
            // Goes through append even without rows left, so that an empty sheet still gets its
            // header before the totals.
            append(position, tables[position]);
            if (!tables[position].totals.empty()) {
                writeRow(_sheets[position], tables[position], tables[position].totals, true);
            }
        }
        if (_workbook != nullptr) {
            // Cleared so that an errno left by an earlier call is not taken for the reason of a
            // failed close. If the close fails without setting it, EIO stands in.
            errno = 0;
            const lxw_error closed = workbook_close(_workbook);
            // The close has freed the workbook, its sheets and its formats; a null pointer keeps
            // the destructor from closing it again.
            _workbook = nullptr;
            if (closed != LXW_NO_ERROR && _error == 0) {
                _error = errno != 0 ? errno : EIO;
            }
        }
        _finished = true;
        return putFileInPlace(_path, _error);
    }

private:
    struct Sheet {
        lxw_worksheet* worksheet;
        lxw_row_t nextRow;
    };

    // Widths, the frozen header and the header row, before any cell: the constant-memory mode writes
    // each row as it goes.
    void start(Sheet& sheet, const ExportSheet& table) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            worksheet_set_column(sheet.worksheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 table.columns[c].width, nullptr);
        }
        // Keeps the first row in view while scrolling, and no column.
        worksheet_freeze_panes(sheet.worksheet, 1, 0);
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            worksheet_write_string(sheet.worksheet, 0, static_cast<lxw_col_t>(c),
                                   table.columns[c].title.toUtf8().constData(), _formats->header);
        }
        sheet.nextRow = 1;
    }

    // After start.
    void writeRow(Sheet& sheet, const ExportSheet& table, const ExportRow& cells, bool total) {
        // The shorter of the two decides: three cells under five columns fill the first three, and
        // cells beyond the last column are dropped.
        for (std::size_t c = 0; c < cells.size() && c < table.columns.size(); ++c) {
            writeCell(sheet.worksheet, sheet.nextRow, static_cast<lxw_col_t>(c), cells[c],
                      table.columns[c].kind, *_formats, total);
        }
        ++sheet.nextRow;
    }

    QString _path;
    // Null when the constructor failed, and again after finish has closed it.
    lxw_workbook* _workbook = nullptr;
    std::optional<Formats> _formats;
    std::vector<Sheet> _sheets;
    // 0 while nothing has failed, otherwise an errno value.
    int _error = 0;
    bool _finished = false;
};

} // namespace

// Gives a writer even when the file could not be opened; that failure comes out of finish.
std::unique_ptr<ExportFileWriter> openWorkbookWriter(const QString& path,
                                                     const std::vector<ExportSheet>& tables) {
    return std::make_unique<WorkbookWriter>(path, tables);
}
