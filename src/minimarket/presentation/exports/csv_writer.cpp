#include "minimarket/presentation/exports/export_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

namespace {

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
    if (base.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    return chosen.dir().filePath(base + u'_' + sheet.fileSuffix + QStringLiteral(".csv"));
}

QByteArray csvBytes(const ExportSheet& sheet) {
    QString text;
    ExportRow header;
    for (const ExportColumn& column : sheet.columns) {
        header.emplace_back(column.title);
    }
    appendRow(text, header, sheet.columns);
    for (const ExportRow& row : sheet.rows) {
        appendRow(text, row, sheet.columns);
    }
    if (!sheet.totals.empty()) {
        appendRow(text, sheet.totals, sheet.columns);
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

std::optional<FileWriteFailure> writeCsvFiles(const std::vector<ExportSheet>& sheets,
                                              const QString& chosenPath) {
    for (const ExportSheet& sheet : sheets) {
        const QByteArray bytes = csvBytes(sheet);
        auto failure = writeFileSafely(csvPathFor(chosenPath, sheet), [&bytes](const QString& temporaryPath) {
            std::FILE* file = std::fopen(QFile::encodeName(temporaryPath).constData(), "wb");
            if (file == nullptr) {
                return false;
            }
            const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                             file) == static_cast<std::size_t>(bytes.size());
            int error = written ? 0 : errno;
            if (std::fflush(file) != 0 && error == 0) {
                error = errno;
            }
            if (std::fclose(file) != 0 && error == 0) {
                error = errno;
            }
            errno = error;
            return error == 0;
        });
        if (failure) {
            return failure;
        }
    }
    return std::nullopt;
}
