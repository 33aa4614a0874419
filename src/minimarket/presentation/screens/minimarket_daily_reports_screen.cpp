/*
 * Lists sales by day and opens one day as a page of figures above its sales. The list itself comes
 * from ReportListScreen, which is given the day period and the title function; detailScreen
 * supplies the page for a chosen day. That page receives the sales together with the positions
 * that pick out its own, hands both to the figures and to the row model, and opens a sale's detail
 * when a row is clicked.
 */
#include "minimarket/presentation/screens/minimarket_daily_reports_screen.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/formatters/payment_method_label.h"
#include "minimarket/presentation/reports/report_dates.h"
#include "minimarket/presentation/screens/minimarket_sale_detail_screen.h"
#include "minimarket/presentation/screens/report_detail_page.h"
#include "minimarket/presentation/screens/sale_list_model.h"
#include "minimarket/presentation/screens/sale_row_delegate.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/theme.h"

#include <QListView>
#include <QLocale>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {

// One day's figures and its sales, as handed over when it was opened; it does not follow the sales model.
class MinimarketDailyReportDetailScreen : public Screen {
public:
    MinimarketDailyReportDetailScreen(Shell shell, QDate day, const SaleSummaryList& sales,
                                      std::vector<std::uint32_t> positions)
        : Screen(shell) {
        setObjectName(QStringLiteral("dailyReportDetailScreen"));
        setTitle(dailyReportDetailTitle(day));
        // Taken before positions is moved into the model below; the heading and the list's height
        // both need it.
        const int count = static_cast<int>(positions.size());
        QVBoxLayout* column =
            addReportDetailPage(this, reportFigures(sales, positions),
                                QStringLiteral("DETALLE DE VENTAS (") + QString::number(count) + u')');

        // Held by shared pointer so that the row lambda keeps it alive after the constructor
        // returns, and copies of the lambda use the same formatter.
        auto localTime = std::make_shared<LocalTime>();
        auto* model = new SaleListModel(
            [localTime](const SaleSummary& sale) {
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
            this);
        model->setSales(sales, std::move(positions));
        QListView* list = saleListView(model, "daySalesList");
        // The page scrolls, not the list: it is as tall as its rows and paints only those in sight.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Three sales give a list three rows high, so nothing is left to scroll inside it; a row
        // height that differed from SaleRowDelegate::rowHeight would cut rows off or leave a gap.
        list->setFixedHeight(count * SaleRowDelegate::rowHeight);
        connect(list, &QListView::clicked, this, [this, model](const QModelIndex& index) {
            // Nothing waits for the sale's detail: this day shows what it was handed.
            if (auto* detail = saleDetailScreen(this->shell(), model->saleAt(index.row()))) {
                navigator().push(detail);
            }
        });
        column->setSpacing(8);
        column->addWidget(list);
        column->addSpacing(80);
        column->addStretch(1);
    }
};

} // namespace

MinimarketDailyReportsScreen::MinimarketDailyReportsScreen(Shell shell, QWidget* parent)
    : ReportListScreen(shell, ReportPeriod::day, &dailyReportTitle, parent) {
    setObjectName(QStringLiteral("minimarketDailyReportsScreen"));
    setTitle(QStringLiteral("Reporte Diario"));
}

Screen* MinimarketDailyReportsScreen::detailScreen(QDate key, const SaleSummaryList& sales,
                                                   std::vector<std::uint32_t> positions) {
    return new MinimarketDailyReportDetailScreen(shell(), key, sales, std::move(positions));
}
