/*
 * Lists the months with takings and opens one month as a page with its figures, a daily chart and
 * a note in place of the sales. The detail only fills in the parts that differ from other periods,
 * and the base's rebuild puts them together whenever the sales change. The export action sits in
 * the title and not on the page, so it is set up once and survives those rebuilds.
 */
#include "minimarket/presentation/screens/reports/minimarket_monthly_reports_screen.h"

#include "minimarket/presentation/reports/report_dates.h"
#include "minimarket/presentation/reports/takings_chart_data.h"
#include "minimarket/presentation/screens/reports/report_detail_page.h"
#include "minimarket/presentation/screens/reports/sales_export_flow.h"
#include "minimarket/presentation/screens/reports/takings_chart.h"
#include "shell/icons.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// One month's figures. Its sales are listed by day in the daily report, not here.
class MinimarketMonthlyReportDetailScreen : public ReportDetailScreen {
public:
    MinimarketMonthlyReportDetailScreen(Shell shell, QDate month)
        : ReportDetailScreen(shell, ReportPeriod::month, month) {
        setObjectName(QStringLiteral("monthlyReportDetailScreen"));
        setTitle(monthlyReportDetailTitle(month));
        auto* exportAction =
            new QAction(icons::icon("file_download", theme::colors().onSurfaceVariant), QString(), this);
        exportAction->setObjectName(QStringLiteral("exportMonthButton"));
        exportAction->setToolTip(QStringLiteral("Exportar"));
        connect(exportAction, &QAction::triggered, this, [this, month] {
            // The export is not awaited and the screen may close before it ends, so it gets a
            // guarded pointer, which turns null, in place of a plain one.
            runDetached(exportSalesFrom(QPointer<Screen>(this), ReportRange::month(month)), notices());
        });
        addTitleAction(exportAction);
        // Left to this constructor because rebuild calls the overrides below, which the base's
        // constructor cannot reach.
        rebuild();
    }

protected:
    QString heading(const ReportFigures& figures) const override {
        return QStringLiteral("RESUMEN MENSUAL (") + QString::number(figures.count) +
               QStringLiteral(" VENTAS)");
    }

    QWidget* chart(const SaleSummaryList& sales, const std::vector<std::uint32_t>& positions) override {
        // The same date drives the labels and the takings, so that both cover the same month. A
        // month of 30 days gives 30 labels, with day 1 at position 0.
        const QDate month = ReportRange::month(key()).first;
        QStringList days;
        QStringList names;
        const QLocale spanish(QLocale::Spanish, QLocale::Chile);
        for (int day = 1; day <= month.daysInMonth(); ++day) {
            days << QString::number(day);
            // Gives names such as "lunes 3 de marzo"; the quotes keep the "d" of "de" from being
            // read as the day's number.
            names << spanish.toString(QDate(month.year(), month.month(), day),
                                      QStringLiteral("dddd d 'de' MMMM"));
        }
        return new TakingsChart(QStringLiteral("Total cobrado por día"), days, names,
                                takingsPerDay(sales, positions, month));
    }

    // Leaves the sales and positions unused, as the note is the same for every month.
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
        // Keeps the note right under the heading when the page is shorter than the screen.
        column->addStretch(1);
    }
};

} // namespace

MinimarketMonthlyReportsScreen::MinimarketMonthlyReportsScreen(Shell shell, QWidget* parent)
    : ReportListScreen(shell, ReportPeriod::month, &monthlyReportTitle, parent) {
    setObjectName(QStringLiteral("minimarketMonthlyReportsScreen"));
    setTitle(QStringLiteral("Reporte Mensual"));
}

// The key must equal the one that grouping by month gives, or the detail finds no group and shows
// a month without sales.
Screen* MinimarketMonthlyReportsScreen::detailScreen(QDate key) {
    return new MinimarketMonthlyReportDetailScreen(shell(), key);
}
