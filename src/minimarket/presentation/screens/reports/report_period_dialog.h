#pragma once

#include "minimarket/presentation/exports/sales_export_job.h"
#include "minimarket/presentation/reports/report_range.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;

// Asks for a period of the reports: a day, a month or a range of days ("Desde", "Hasta"); for an export
// also the kind of file. A range that ends before it begins keeps the dialog open and says so.
class ReportPeriodDialog : public QDialog {
    Q_OBJECT

public:
    struct Answer {
        ReportRange range;
        ExportFormat format = ExportFormat::workbook;
    };
    enum class Purpose { bestSellers, exportSales };

    ReportPeriodDialog(Purpose purpose, QDate today, QWidget* parent);

    std::optional<Answer> answer() const { return _answer; }

private:
    void _showKind();
    void _tryAccept();

    QComboBox* _kind;
    QDateEdit* _from;
    QDateEdit* _to;
    QLabel* _toLabel;
    QComboBox* _format = nullptr;
    QLabel* _error;
    std::optional<Answer> _answer;
};
