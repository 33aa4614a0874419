#pragma once

#include "minimarket/presentation/exports/export_files.h"
#include "minimarket/presentation/exports/sales_export.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class MinimarketSalesController;

// Exports the model's sales of the range to the chosen file: their lines read in steps between frames,
// each step's rows handed at once to a thread of the export's own that writes them (it holds only copies
// of the figures), so the file is written while the period is read and the window stays responsive over a
// whole year. `progress` hears the share done (0..1). Answers why it failed, in the owner's words, or
// nothing; a failure or an export dropped midway leaves no file behind.
QCoro::Task<std::optional<FileWriteFailure>> exportSales(MinimarketSalesController* model, ReportRange range,
                                                         ExportFormat format, QString path,
                                                         std::function<void(double)> progress);
