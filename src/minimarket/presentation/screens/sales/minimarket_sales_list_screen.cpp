#include "minimarket/presentation/screens/sales/minimarket_sales_list_screen.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/formatters/payment_method_label.h"
#include "minimarket/presentation/formatters/sale_number.h"
#include "minimarket/presentation/reports/sales_report.h"
#include "minimarket/presentation/screens/sales/minimarket_sale_detail_screen.h"
#include "minimarket/presentation/screens/sales/sale_list_model.h"
#include "minimarket/presentation/screens/sales/sale_row_delegate.h"
#include "screens/components/list_screen_body.h"
#include "screens/components/pull_to_refresh.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

namespace {

// Rows laid out per slice: a few milliseconds of work.
constexpr int layoutBatch = 20000;

} // namespace

MinimarketSalesListScreen::MinimarketSalesListScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _sales(registry().get<MinimarketSalesController>()) {
    setObjectName(QStringLiteral("minimarketSalesListScreen"));
    setTitle(QStringLiteral("Ventas"));
    const theme::ColorScheme& colors = theme::colors();

    auto* refresh = new QAction(icons::icon("refresh", colors.onSurfaceVariant), QString(), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("Actualizar"));
    refresh->setShortcut(QKeySequence::Refresh);
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refresh); // F5 anywhere on the screen
    connect(refresh, &QAction::triggered, this, &MinimarketSalesListScreen::_reload);
    addTitleAction(refresh);

    // One formatter for the screen's life; it keeps the zone's offsets between rows.
    auto localTime = std::make_shared<LocalTime>();
    _listModel = new SaleListModel(
        [localTime](const SaleSummary& sale) {
            return SaleRow{
                .icon = sale.cancelled ? "cancel" : "receipt",
                .iconColor = sale.cancelled ? theme::colors().error : theme::colors().onSurfaceVariant,
                .title = formatClp(chargedPesos(sale)),
                .struckThrough = sale.cancelled,
                .subtitle = saleNumberText(sale.number) + QStringLiteral(" · ") +
                            formatSaleDateTime(localTime->dateTime(sale.occurredAt)) + QStringLiteral(" · ") +
                            paymentMethodLabel(sale.paymentMethod) + QStringLiteral(" · ") +
                            QString::number(sale.lineCount) +
                            (sale.lineCount == 1 ? QStringLiteral(" línea") : QStringLiteral(" líneas")),
                .chevron = false,
            };
        },
        this);
    _listView = saleListView(_listModel, "salesList");
    // Years of sales are laid out a slice at a time between frames: the first rows show at once.
    _listView->setLayoutMode(QListView::Batched);
    _listView->setBatchSize(layoutBatch);
    new PullToRefresh(_listView->viewport(), _listView->verticalScrollBar(), [this] {
        if (!_sales.isLoading()) {
            _reload();
        }
    });
    // A click, or Enter and Space on the row the keyboard is on.
    for (auto signal : {&QListView::clicked, &QListView::activated}) {
        connect(_listView, signal, this, [this](const QModelIndex& index) {
            runDetached(_openDetail(_listModel->saleAt(index.row())), notices());
        });
    }

    _body = new ListScreenBody(_listView);
    // Over the newest rows while the rest of the sales are read.
    _stillLoadingBar = new QProgressBar();
    _stillLoadingBar->setObjectName(QStringLiteral("stillLoadingBar"));
    _stillLoadingBar->setRange(0, 0);
    _stillLoadingBar->setTextVisible(false);
    _stillLoadingBar->setFixedHeight(4);
    _stillLoadingBar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                                   " QProgressBar::chunk { background: %2; width: 48px; }")
                                        .arg(colors.primaryContainer.name(), colors.primary.name()));
    _stillLoadingBar->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_stillLoadingBar);
    layout->addWidget(_body);

    connect(&_sales, &MinimarketSalesController::changed, this, &MinimarketSalesListScreen::_showModelState);
    _showModelState();
}

void MinimarketSalesListScreen::firstFrameShown() {
    _reload();
}

void MinimarketSalesListScreen::_reload() {
    // Started, not awaited: the body follows the model's notifications.
    runDetached(_sales.loadSales(), notices());
}

void MinimarketSalesListScreen::_showModelState() {
    // The rows show the model's list as it is now; the same list again changes nothing.
    _listModel->setSales(_sales.sales());
    _stillLoadingBar->setVisible(_sales.isLoading() && !_sales.sales().empty());
    if (_sales.isLoading() && _sales.sales().empty()) {
        _body->showLoading();
    } else if (_sales.sales().empty()) {
        _body->showMessage(QStringLiteral("No hay ventas."));
    } else {
        _body->showContent();
    }
}

QCoro::Task<> MinimarketSalesListScreen::_openDetail(SaleSummary sale) {
    QPointer<MinimarketSalesListScreen> self(this);
    MinimarketSalesController& sales = _sales;
    // A row shown while the sales are read has its lines found once the read lands.
    if (sales.isLoading()) {
        co_await sales.loadSales();
        if (!self) {
            co_return;
        }
    }
    auto* detail = saleDetailScreen(shell(), sale);
    if (detail == nullptr) {
        co_return;
    }
    QCoro::Task<QVariant> closing = navigator().push(detail);
    co_await closing;
    if (!self) {
        co_return;
    }
    co_await sales.loadSales();
}
