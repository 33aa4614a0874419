/*
 * Lists the days with takings and opens one day as a page with its figures, an hourly chart and
 * its sales. The list itself comes from the base class, which gets the period and the function for
 * the titles. The detail supplies the heading, the chart and the rows, and its base's rebuild
 * calls them in that order each time the sales change. Everything they create therefore belongs to
 * one page and goes with it, except the time formatter, which the screen keeps from one page to
 * the next.
 */
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/formatters/payment_method_label.h"
#include "minimarket/presentation/reports/report_dates.h"
#include "minimarket/presentation/reports/takings_chart_data.h"
#include "minimarket/presentation/screens/reports/report_detail_page.h"
#include "minimarket/presentation/screens/reports/takings_chart.h"
#include "minimarket/presentation/screens/sales/minimarket_sale_detail_screen.h"
#include "minimarket/presentation/screens/sales/sale_list_model.h"
#include "minimarket/presentation/screens/sales/sale_row_delegate.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QListView>
#include <QLocale>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {

// One day's figures and its sales, each of which opens its detail.
class MinimarketDailyReportDetailScreen : public ReportDetailScreen {
public:
    MinimarketDailyReportDetailScreen(Shell shell, QDate day)
        : ReportDetailScreen(shell, ReportPeriod::day, day) {
        setObjectName(QStringLiteral("dailyReportDetailScreen"));
        setTitle(dailyReportDetailTitle(day));
        // Called from this constructor and not from the base's, where the overrides below would
        // not be reached yet.
        rebuild();
    }

protected:
    QString heading(const ReportFigures& figures) const override {
        return QStringLiteral("DETALLE DE VENTAS (") + QString::number(figures.count) + u')';
    }

    QWidget* chart(const SaleSummaryList& sales, const std::vector<std::uint32_t>& positions) override {
        // There is one slot for each of the 24 hours, so an hour without sales keeps its place on
        // the axis and the labels match the values by position.
        const std::array<std::int64_t, 24> perHour = takingsPerHour(sales, positions);
        QStringList hours;
        QStringList names;
        for (int hour = 0; hour < 24; ++hour) {
            hours << QString::number(hour);
            // Hour 9 gives "09:00 a 10:00"; the remainder turns the end of hour 23 from 24 into
            // "00:00".
            names << QStringLiteral("%1:00 a %2:00")
                         .arg(hour, 2, 10, QChar(u'0'))
                         .arg((hour + 1) % 24, 2, 10, QChar(u'0'));
        }
        return new TakingsChart(QStringLiteral("Total cobrado por hora"), hours, names,
                                std::vector<std::int64_t>(perHour.begin(), perHour.end()));
    }

    void addUnderHeading(QVBoxLayout* column, const SaleSummaryList& sales,
                         const std::vector<std::uint32_t>& positions) override {
        // The row maker holds its own share of the formatter and does not reach for the screen's
        // member, since child widgets and models are destroyed after the members of the screen.
        // The model's parent is the page that the column lays out, so a rebuild that drops the
        // page drops the model too.
        auto* model = new SaleListModel(
            [localTime = _localTime](const SaleSummary& sale) {
                const QString time =
                    QLocale(QLocale::Spanish, QLocale::Chile)
                        .toString(localTime->dateTime(sale.occurredAt).time(), QStringLiteral("HH:mm"));
                return SaleRow{
                    .icon = "receipt",
                    .iconColor = theme::colors().primary,
                    .title = formatClp(chargedPesos(sale)),
                    .struckThrough = false,
                    .subtitle = time + QStringLiteral(" · ") + paymentMethodLabel(sale.paymentMethod),
                    .chevron = true,
                };
            },
            column->parentWidget());
        model->setSales(sales, positions);
        QListView* list = saleListView(model, "daySalesList");
        // The page scrolls, not the list: it is as tall as its rows and paints only those in sight.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Three sales give three row heights, and a day without sales gives a list of no height.
        list->setFixedHeight(static_cast<int>(positions.size()) * SaleRowDelegate::rowHeight);
        // A click, or Enter and Space on the row the keyboard is on.
        for (auto signal : {&QListView::clicked, &QListView::activated}) {
            connect(list, signal, this, [this, model](const QModelIndex& index) {
                // Nothing waits for the sale's detail: this day follows the sales model anyway.
                if (auto* detail = saleDetailScreen(this->shell(), model->saleAt(index.row()))) {
                    // Reached only when there is a detail to show; without one the click does
                    // nothing.
                    runDetached(navigator().push(detail), notices());
                }
            });
        }
        column->setSpacing(8);
        column->addWidget(list);
        column->addSpacing(80);
        // Takes up the spare height, so that a short day stays at the top of the page.
        column->addStretch(1);
    }

private:
    // One formatter for the screen's life; it keeps the zone's offsets between rows.
    std::shared_ptr<LocalTime> _localTime = std::make_shared<LocalTime>();
};

} // namespace

MinimarketDailyReportsScreen::MinimarketDailyReportsScreen(Shell shell, QWidget* parent)
    : ReportListScreen(shell, ReportPeriod::day, &dailyReportTitle, parent) {
    setObjectName(QStringLiteral("minimarketDailyReportsScreen"));
    setTitle(QStringLiteral("Reporte Diario"));
}

// The key has to be a day as the grouping by day writes it: the detail finds its figures by an
// equal key, and shows an empty day when none matches.
Screen* MinimarketDailyReportsScreen::detailScreen(QDate key) {
    return new MinimarketDailyReportDetailScreen(shell(), key);
}
