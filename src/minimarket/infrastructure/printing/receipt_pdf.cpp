/*
 * Draws receipt lines on one PDF page sized to fit them, working in millimetres and converting to
 * dots at the writer's resolution. The font is measured and corrected before drawing, so that the
 * text matches the page width worked out from the columns. Output goes through a QSaveFile, so the
 * target path changes at the final commit and any earlier throw leaves it as it was.
 */
#include "minimarket/infrastructure/printing/receipt_pdf.h"

#include "minimarket/infrastructure/printing/printer_error.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

// A thermal printer's character is about 1.5 mm wide; the PDF keeps that measure.
constexpr double characterMm = 1.5;
constexpr double lineMm = 3.6;
constexpr double marginMm = 4.0;
constexpr int resolution = 600;

[[noreturn]] void failed(const QString& path, const QString& why) {
    throw PrinterError(PrinterError::Cause::fileFailed, (path + QStringLiteral(": ") + why).toStdString());
}

} // namespace

void writeReceiptPdf(const QString& path, const QStringList& lines, int columns) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        failed(path, QStringLiteral("cannot make the folder"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        failed(path, file.errorString());
    }
    // For 48 columns and 10 lines: 48 * 1.5 + 8 = 80 mm wide and 10 * 3.6 + 8 = 44 mm high.
    const QSizeF pageMm(columns * characterMm + 2 * marginMm, lines.size() * lineMm + 2 * marginMm);
    {
        // The inner scope destroys the writer before the commit, while its file is still open.
        QPdfWriter pdf(&file);
        pdf.setResolution(resolution);
        pdf.setCreator(QStringLiteral("Brenlo"));
        pdf.setTitle(lines.isEmpty() ? QString() : lines.first().trimmed());
        pdf.setPageSize(QPageSize(pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        // The margins are already part of the page size and the drawing coordinates, so the writer
        // must add none.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));

        QPainter painter;
        if (!painter.begin(&pdf)) {
            failed(path, QStringLiteral("cannot draw the page"));
        }
        const double dotsPerMm = resolution / 25.4;
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        // The size at which one character takes the measure above.
        font.setPixelSize(qRound(characterMm * dotsPerMm / 0.6));
        painter.setFont(font);
        // Fonts differ in width: if "M" takes 32 dots where about 35.4 are wanted, the scale is
        // 1.107 and 59 pixels become 65. The lower bound of 1 avoids a division by zero.
        const double scale = characterMm * dotsPerMm /
                             qMax(1.0, painter.fontMetrics().horizontalAdvance(QLatin1Char('M')) * 1.0);
        if (scale < 0.98 || scale > 1.02) {
            font.setPixelSize(qMax(1, qRound(font.pixelSize() * scale)));
            painter.setFont(font);
        }
        const double left = marginMm * dotsPerMm;
        // drawText places the baseline, not the top, so the first line is lowered by the ascent of
        // the corrected font.
        double baseline = marginMm * dotsPerMm + painter.fontMetrics().ascent();
        for (const QString& line : lines) {
            painter.drawText(QPointF(left, baseline), line);
            baseline += lineMm * dotsPerMm;
        }
        painter.end();
    }
    if (!file.commit()) {
        failed(path, file.errorString());
    }
}
