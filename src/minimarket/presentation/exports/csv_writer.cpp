/*
 * Writes an export as CSV, one file per table, each under its temporary name until the end. Cells
 * become text and then UTF-8 bytes in the table's file, which is opened by the first call that
 * brings the table. The writer keeps the first error: later appends do nothing and finish then
 * puts no file in place. Without an error, finish adds the last rows and the totals, closes the
 * files and only then renames them one after another.
 */
#include "minimarket/presentation/exports/export_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Quotes a text only when it holds the separator, a quote or a line break, and doubles the quotes
// inside: a"b;c becomes "a""b;c".
QString field(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString cellText(const ExportCell& cell, ExportColumnKind kind) {
    if (const auto* text = std::get_if<QString>(&cell)) {
        return field(*text);
    }
    if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
        return QString::number(*whole);
    }
    if (const auto* decimal = std::get_if<double>(&cell)) {
        // The column's kind matters only here: 12.5 gives "12,5" in a percent column, and 1.25
        // gives "1,250" in any other. QString::number writes a point whatever the locale, so the
        // replacement finds it, and the comma needs no quoting because ";" separates the fields.
        return QString::number(*decimal, 'f', kind == ExportColumnKind::percent ? 1 : 3).replace(u'.', u',');
    }
    if (const auto* date = std::get_if<QDate>(&cell)) {
        return date->toString(QStringLiteral("dd-MM-yyyy"));
    }
    if (const auto* dateTime = std::get_if<QDateTime>(&cell)) {
        return dateTime->toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    }
    return {};
}

// The columns decide the number of fields: cells a and b under three columns give "a;b;", and
// cells beyond the columns are not written.
void appendRow(QString& out, const ExportRow& cells, const std::vector<ExportColumn>& columns) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) {
            out += u';';
        }
        if (c < cells.size()) {
            out += cellText(cells[c], columns[c].kind);
        }
    }
    out += QStringLiteral("\r\n");
}

} // namespace

QString csvPathFor(const QString& chosenPath, const ExportSheet& sheet) {
    const QFileInfo chosen(chosenPath);
    QString base = chosen.fileName();
    // Only a .csv ending is taken off, in upper or lower case: "mayo.CSV" with the suffix "ventas"
    // becomes "mayo_ventas.csv" in the same folder.
    if (base.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    return chosen.dir().filePath(base + u'_' + sheet.fileSuffix + QStringLiteral(".csv"));
}

namespace {

// One table's file, written under its temporary name as the rows come.
class CsvFile {
public:
    explicit CsvFile(QString finalPath)
        : _finalPath(std::move(finalPath)) {}
    ~CsvFile() {
        if (_file != nullptr) {
            std::fclose(_file);
        }
    }
    // A copy would hold the same stream and close it a second time.
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    const QString& finalPath() const { return _finalPath; }
    bool isOpen() const { return _file != nullptr; }

    // Creates the file with its byte-order mark and header row; answers the error, or 0.
    int open(const std::vector<ExportColumn>& columns) {
        _file = std::fopen(QFile::encodeName(temporaryPathFor(_finalPath)).constData(), "wb");
        if (_file == nullptr) {
            return errno;
        }
        ExportRow header;
        for (const ExportColumn& column : columns) {
            header.emplace_back(column.title);
        }
        QString text;
        appendRow(text, header, columns);
        return write(QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8());
    }

    int write(const QByteArray& bytes) {
        if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), _file) !=
            static_cast<std::size_t>(bytes.size())) {
            // 0 means success to the callers, so a short write that leaves errno at 0 is told as
            // EIO.
            return errno != 0 ? errno : EIO;
        }
        return 0;
    }

    // Flushes and closes the file; answers the error, or 0.
    int close() {
        // fwrite may only fill a buffer, so a full disk can show up as late as here. The first
        // error is the one kept.
        int error = std::fflush(_file) == 0 ? 0 : errno;
        if (std::fclose(_file) != 0 && error == 0) {
            error = errno;
        }
        // fclose ends the stream even when it fails, so the pointer is dropped either way and the
        // destructor does not close it again.
        _file = nullptr;
        return error;
    }

private:
    QString _finalPath;
    std::FILE* _file = nullptr;
};

class CsvWriter : public ExportFileWriter {
public:
    CsvWriter(const QString& chosenPath, const std::vector<ExportSheet>& tables) {
        for (const ExportSheet& table : tables) {
            _files.push_back(std::make_unique<CsvFile>(csvPathFor(chosenPath, table)));
        }
    }

    ~CsvWriter() override {
        if (_finished) {
            return;
        }
        // Dropped unfinished: no file is put in place.
        for (const auto& file : _files) {
            if (file->isOpen()) {
                file->close();
            }
            ::unlink(QFile::encodeName(temporaryPathFor(file->finalPath())).constData());
        }
    }
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void append(std::size_t position, const ExportSheet& table) override {
        if (_error != 0) {
            return;
        }
        CsvFile& file = *_files.at(position);
        // The header row is written once, from the columns of the first call for this table. Later
        // calls must bring the same columns, or their rows would no longer match it.
        if (!file.isOpen() && (_error = file.open(table.columns)) != 0) {
            _failed = position;
            return;
        }
        QString text;
        for (const ExportRow& row : table.rows) {
            appendRow(text, row, table.columns);
        }
        if ((_error = file.write(text.toUtf8())) != 0) {
            _failed = position;
        }
    }

    std::optional<FileWriteFailure> finish(const std::vector<ExportSheet>& tables) override {
        _finished = true;
        for (std::size_t position = 0; position < tables.size(); ++position) {
            // Also called for a table without rows, so that its file exists with at least a
            // header.
            append(position, tables[position]);
            if (_error == 0 && !tables[position].totals.empty()) {
                QString text;
                appendRow(text, tables[position].totals, tables[position].columns);
                if ((_error = _files[position]->write(text.toUtf8())) != 0) {
                    _failed = position;
                }
            }
        }
        // The files are all closed before the first rename, so an error that shows only on
        // closing, even in the last one, still keeps every file from being put in place.
        for (std::size_t position = 0; position < _files.size(); ++position) {
            if (_files[position]->isOpen()) {
                const int error = _files[position]->close();
                if (error != 0 && _error == 0) {
                    _error = error;
                    _failed = position;
                }
            }
        }
        if (_error != 0) {
            // Nothing is put in place; the file that failed tells why.
            for (std::size_t position = 0; position < _files.size(); ++position) {
                if (position != _failed) {
                    ::unlink(QFile::encodeName(temporaryPathFor(_files[position]->finalPath())).constData());
                }
            }
            // Given an error, putFileInPlace renames nothing: it removes the failed temporary file
            // and words the failure, which is why the loop above skips that file.
            return putFileInPlace(_files[_failed]->finalPath(), _error);
        }
        for (const auto& file : _files) {
            if (auto failure = putFileInPlace(file->finalPath(), 0)) {
                return failure;
            }
        }
        return std::nullopt;
    }

private:
    std::vector<std::unique_ptr<CsvFile>> _files;
    int _error = 0;
    std::size_t _failed = 0;
    bool _finished = false;
};

} // namespace

std::unique_ptr<ExportFileWriter> openCsvWriter(const QString& chosenPath,
                                                const std::vector<ExportSheet>& tables) {
    return std::make_unique<CsvWriter>(chosenPath, tables);
}
