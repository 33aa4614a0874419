/*
 * Shows one period's best sellers in three tables that are filled by a background calculation. The
 * first frame starts a load, and so does a new period chosen in the dialog; each load reads the
 * current range, waits for the outcome and then replaces the rows of all three models together.
 * Loads can overlap, since nothing stops a second one from starting while the first waits, so they
 * are numbered and only the newest may touch the screen. The screen can also close during a wait,
 * which is checked after each one that is followed by work on it.
 */
#include "minimarket/presentation/screens/reports/minimarket_best_sellers_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/reports/best_sellers_job.h"
#include "minimarket/presentation/reports/report_dates.h"
#include "minimarket/presentation/screens/reports/best_sellers_model.h"
#include "minimarket/presentation/screens/reports/report_period_dialog.h"
#include "shell/dialogs.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A month is tested first, so it reads by its title and not as its first and last day. A range
// that starts and ends on the same day reads as that one day; the rest join both days with "a".
QString periodText(ReportRange range) {
    if (range.isMonth()) {
        return monthlyReportDetailTitle(range.first);
    }
    if (range.first == range.last) {
        return dailyReportDetailTitle(range.first);
    }
    return dailyReportDetailTitle(range.first) + QStringLiteral(" a ") + dailyReportDetailTitle(range.last);
}

QTableView* tableOf(QAbstractItemModel* model, const char* objectName) {
    auto* table = new QTableView();
    table->setObjectName(QString::fromLatin1(objectName));
    table->setModel(model);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Comes after the mode for all columns, which would undo it, and after setModel, because
    // column 0 must exist before it can be given a mode of its own.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

} // namespace

MinimarketBestSellersScreen::MinimarketBestSellersScreen(Shell shell, ReportRange range, QWidget* parent)
    : Screen(shell, parent)
    , _range(range) {
    setObjectName(QStringLiteral("minimarketBestSellersScreen"));
    setTitle(QStringLiteral("Más vendidos"));

    _periodLabel = new QLabel(periodText(range));
    _periodLabel->setObjectName(QStringLiteral("periodLabel"));
    _periodLabel->setTextFormat(Qt::PlainText);
    theme::setTextStyle(_periodLabel, theme::TextStyle::title);
    auto* change = new QPushButton(QStringLiteral("Cambiar período"));
    change->setObjectName(QStringLiteral("changePeriodButton"));
    theme::setButtonRole(change, theme::ButtonRole::tonal);
    connect(change, &QPushButton::clicked, this, [this] { runDetached(_changePeriod(), notices()); });
    auto* top = new QHBoxLayout();
    top->addWidget(_periodLabel, 1);
    top->addWidget(change);

    _statusLabel = new QLabel(QStringLiteral("Calculando…"));
    _statusLabel->setObjectName(QStringLiteral("bestSellersStatusLabel"));
    _statusLabel->setTextFormat(Qt::PlainText);
    _statusLabel->setWordWrap(true);
    theme::setTextStyle(_statusLabel, theme::TextStyle::bodyMuted);

    // The screen owns the models: a view does not take ownership of the model it is given.
    _byAmount = new BestSellersModel(this);
    _byQuantity = new BestSellersModel(this);
    _unsold = new UnsoldProductsModel(this);
    _tabs = new QTabWidget();
    _tabs->setObjectName(QStringLiteral("bestSellersTabs"));
    _tabs->addTab(tableOf(_byAmount, "byAmountTable"), QStringLiteral("Por monto"));
    _tabs->addTab(tableOf(_byQuantity, "byQuantityTable"), QStringLiteral("Por cantidad"));
    _tabs->addTab(tableOf(_unsold, "unsoldTable"), QStringLiteral("Sin ventas"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(_statusLabel);
    column->addWidget(_tabs, 1);
}

void MinimarketBestSellersScreen::firstFrameShown() {
    // Started, not awaited: the lists fill in when it ends.
    runDetached(_load(), notices());
}

// Runs a load of its own, which overtakes one that is still waiting.
QCoro::Task<> MinimarketBestSellersScreen::refreshed() {
    co_await _load();
}

QCoro::Task<> MinimarketBestSellersScreen::_load() {
    // If load 1 is waiting when the period changes, the new load takes number 2; when load 1
    // resumes it finds 2 in _loads and leaves, so late figures of the old period cannot replace
    // the new ones.
    const int load = ++_loads;
    QPointer<MinimarketBestSellersScreen> self(this);
    _statusLabel->setText(QStringLiteral("Calculando…"));
    const BestSellersOutcome outcome = co_await bestSellersOf(
        &registry().get<MinimarketSalesController>(), &registry().get<MinimarketProductController>(), _range);
    // The pointer is tested before the number, because _loads is a member and cannot be read once
    // the screen is gone.
    if (!self || load != _loads) {
        co_return;
    }
    if (!outcome.bestSellers) {
        _statusLabel->setText(QStringLiteral("Error: ") + failureSentence(outcome.failure));
        // Emptied on failure, so that rows of an earlier period do not stay under the error.
        _byAmount->setProducts({});
        _byQuantity->setProducts({});
        _unsold->setProducts({});
        co_return;
    }
    const BestSellers& best = *outcome.bestSellers;
    _statusLabel->setText(best.byAmount.empty()
                              ? QStringLiteral("No hay productos vendidos en este período.")
                              : QStringLiteral("Ventas brutas del período: ") + formatClp(best.grossPesos));
    // Filled even when nothing sold, as the products without sales may still have rows to show.
    _byAmount->setProducts(best.byAmount);
    _byQuantity->setProducts(best.byQuantity);
    _unsold->setProducts(best.unsold);
}

QCoro::Task<> MinimarketBestSellersScreen::_changePeriod() {
    QPointer<MinimarketBestSellersScreen> self(this);
    const auto answer = co_await showDialog(
        new ReportPeriodDialog(ReportPeriodDialog::Purpose::bestSellers, _range.first, this));
    // A dialog closed without an answer leaves the range and the lists as they were.
    if (!self || !answer) {
        co_return;
    }
    // Stored before the load, which takes its range from the member. The label changes at once,
    // while the tables keep the old rows until the load ends.
    _range = answer->range;
    _periodLabel->setText(periodText(_range));
    co_await _load();
}
