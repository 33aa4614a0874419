#pragma once

#include <QString>
#include <QStringList>

// The receipt as a narrow PDF page of its own height, in a fixed-width font so that the columns stand
// as on paper. Written under a temporary name and renamed, so a failure never leaves half a file; the
// folder is made when missing. Throws PrinterError (fileFailed) when the file cannot be written.
void writeReceiptPdf(const QString& path, const QStringList& lines, int columns);
