#include "minimarket/presentation/screens/reports/minimarket_monthly_reports_screen.h"

#include "minimarket/presentation/reports/report_dates.h"
#include "minimarket/presentation/screens/reports/report_detail_page.h"
#include "shell/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// One month's figures. Its sales are listed by day in the daily report, not here.
class MinimarketMonthlyReportDetailScreen : public ReportDetailScreen {
public:
    MinimarketMonthlyReportDetailScreen(Shell shell, QDate month)
        : ReportDetailScreen(shell, ReportPeriod::month, month) {
        setObjectName(QStringLiteral("monthlyReportDetailScreen"));
        setTitle(monthlyReportDetailTitle(month));
        rebuild();
    }

protected:
    QString heading(const ReportFigures& figures) const override {
        return QStringLiteral("RESUMEN MENSUAL (") + QString::number(figures.count) +
               QStringLiteral(" VENTAS)");
    }

    void addUnderHeading(QVBoxLayout* column, const SaleSummaryList&,
                         const std::vector<std::uint32_t>&) override {
        auto* note = new QLabel(
            QStringLiteral("Nota: El detalle por venta individual se encuentra en el Reporte Diario."));
        note->setObjectName(QStringLiteral("monthlyNoteLabel"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        theme::setTextStyle(note, theme::TextStyle::bodyMuted);
        column->addWidget(note);
        column->addSpacing(24);
        column->addStretch(1);
    }
};

} // namespace

MinimarketMonthlyReportsScreen::MinimarketMonthlyReportsScreen(Shell shell, QWidget* parent)
    : ReportListScreen(shell, ReportPeriod::month, &monthlyReportTitle, parent) {
    setObjectName(QStringLiteral("minimarketMonthlyReportsScreen"));
    setTitle(QStringLiteral("Reporte Mensual"));
}

Screen* MinimarketMonthlyReportsScreen::detailScreen(QDate key) {
    return new MinimarketMonthlyReportDetailScreen(shell(), key);
}
