#pragma once

#include "minimarket/presentation/exports/sales_export_job.h"
#include "minimarket/presentation/reports/report_range.h"

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <optional>

class Screen;

// Where the owner saves an export: a save dialog proposing the period's name in the documents folder.
class ExportFileDialog : public QFileDialog {
    Q_OBJECT

public:
    ExportFileDialog(ReportRange range, ExportFormat format, QWidget* parent);

    std::optional<QString> answer() const;
};

// "Exportar": asks for the period and the kind of file (or takes the month given), then where to save
// it, exports with a progress bar over the screen, and says how it went as a notice. Nothing happens
// when a dialog is cancelled or the screen closes meanwhile.
QCoro::Task<> exportSalesFrom(QPointer<Screen> screen, std::optional<ReportRange> month);
