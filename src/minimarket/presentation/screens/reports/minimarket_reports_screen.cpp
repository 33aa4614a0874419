/*
 * Builds a grid of cards, each of which starts something and leaves the hub as it is. The report
 * cards come from a local array that pairs a look with a function that makes the screen, so a
 * further report needs one more entry and no new wiring. Exporting has its own card after them,
 * since it runs a flow and does not push a report screen from here.
 */
#include "minimarket/presentation/screens/reports/minimarket_reports_screen.h"

#include "minimarket/presentation/screens/reports/minimarket_best_sellers_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_monthly_reports_screen.h"
#include "minimarket/presentation/screens/reports/sales_export_flow.h"
#include "screens/components/card_grid.h"
#include "screens/components/menu_card.h"
#include "screens/components/scrolled_page.h"
#include "shell/navigator.h"
#include "shell/run_detached.h"

#include <QDate>
#include <QVBoxLayout>

namespace {

// The function is called at the click, so a report costs nothing until it is opened, and each
// opening gets a new screen.
struct ReportCard {
    QString title;
    const char* objectName;
    std::string_view icon;
    QColor color;
    ScreenFactory screen;
};

// The best sellers open on the current month.
Screen* bestSellersOfThisMonth(Shell shell) {
    // The date is read at each opening, so a hub left open from one month into the next opens on
    // the new month.
    return new MinimarketBestSellersScreen(shell, ReportRange::month(QDate::currentDate()));
}

} // namespace

MinimarketReportsScreen::MinimarketReportsScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("minimarketReportsScreen"));
    setTitle(QStringLiteral("Reportes"));

    // makeScreen serves the screens that need only the shell; the best sellers need a range as
    // well, hence their own function.
    const ReportCard cards[] = {
        {QStringLiteral("Reporte Diario"), "dailyReportCard", "today", QColor(0x21, 0x96, 0xf3),
         &makeScreen<MinimarketDailyReportsScreen>},
        {QStringLiteral("Reporte Mensual"), "monthlyReportCard", "calendar_month", QColor(0x9c, 0x27, 0xb0),
         &makeScreen<MinimarketMonthlyReportsScreen>},
        {QStringLiteral("Más vendidos"), "bestSellersCard", "leaderboard", QColor(0xef, 0x6c, 0x00),
         &bestSellersOfThisMonth},
    };
    auto* grid = new CardGrid(1.0);
    grid->setObjectName(QStringLiteral("reportCardGrid"));
    for (const ReportCard& card : cards) {
        auto* button = new MenuCard(card.title, card.icon, card.color, grid);
        button->setObjectName(QString::fromLatin1(card.objectName));
        // Nothing waits for the report: the hub has nothing to do when it closes.
        connect(button, &MenuCard::clicked, this, [this, open = card.screen] {
            // The function was copied into the click handler, because the array of cards ends with
            // this constructor.
            runDetached(navigator().push(open(this->shell())), notices());
        });
    }

    // Passes no range, whereas the export of a month's detail passes that month.
    auto* exportCard =
        new MenuCard(QStringLiteral("Exportar"), "file_download", QColor(0x2e, 0x7d, 0x32), grid);
    exportCard->setObjectName(QStringLiteral("exportCard"));
    // Started, not awaited: the export tells how it went in a notice.
    connect(exportCard, &MenuCard::clicked, this,
            [this] { runDetached(exportSalesFrom(QPointer<Screen>(this), std::nullopt), notices()); });

    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 24);
    column->addWidget(grid);
    // Takes the height left over, so the grid stays at the top of a tall window.
    column->addStretch(1);

    fillWithScrolledPage(this, page, QStringLiteral("reportsScroll"));
}
