#pragma once

#include "minimarket/presentation/exports/safe_file_write.h"
#include "minimarket/presentation/exports/sales_export.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class MinimarketSalesController;

enum class ExportFormat { workbook, csv };

// Exports the model's sales of the range to the chosen file: their lines read in steps between frames,
// then the files written on a worker thread of their own (they hold only copies of the figures), so the
// window stays responsive over a whole year. `progress` hears the share done (0..1). Answers why it
// failed, in the owner's words, or nothing.
QCoro::Task<std::optional<FileWriteFailure>> exportSales(MinimarketSalesController* model, ReportRange range,
                                                         ExportFormat format, QString path,
                                                         std::function<void(double)> progress);
