/*
 * Shows the stored sales as rows and keeps them in step with the sales controller. _reload only
 * starts loadSales; the rows and the page on view change when the controller's changed signal
 * reaches _showModelState. Loads are started by the first frame, the refresh action, a pull on the
 * list and the closing of a sale's detail.
 */
#include "minimarket/presentation/screens/minimarket_sales_list_screen.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/formatters/payment_method_label.h"
#include "minimarket/presentation/reports/sales_report.h"
#include "minimarket/presentation/screens/minimarket_sale_detail_screen.h"
#include "minimarket/presentation/screens/sale_list_model.h"
#include "minimarket/presentation/screens/sale_row_delegate.h"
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
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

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
    // Works while this screen or a child of it has the focus, and only through a widget that holds
    // the action, hence addAction besides addTitleAction.
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refresh); // F5 anywhere on the screen
    connect(refresh, &QAction::triggered, this, &MinimarketSalesListScreen::_reload);
    addTitleAction(refresh);

    // One formatter for the screen's life; it keeps the zone's offsets between rows.
    auto localTime = std::make_shared<LocalTime>();
    _listModel = new SaleListModel(
        [localTime](const Sale& sale) {
            // A cancelled sale stays in the list with its amount; the icon, its colour and the
            // struck-through title set it apart.
            const bool cancelled = sale.cancelledAt().has_value();
            const auto lineCount = static_cast<qlonglong>(sale.lines().size());
            return SaleRow{
                .icon = cancelled ? "cancel" : "receipt",
                .iconColor = cancelled ? theme::colors().error : theme::colors().onSurfaceVariant,
                .title = formatClp(chargedPesos(sale)),
                .struckThrough = cancelled,
                .subtitle = formatSaleDateTime(localTime->dateTime(sale.occurredAt())) +
                            QStringLiteral(" · ") + paymentMethodLabel(sale.paymentMethod()) +
                            QStringLiteral(" · ") + QString::number(lineCount) + QStringLiteral(" líneas"),
                .chevron = false,
            };
        },
        this);
    _listView = saleListView(_listModel, "salesList");
    new PullToRefresh(_listView->viewport(), _listView->verticalScrollBar(), [this] {
        // A pull during a load is dropped, so it does not start a second one.
        if (!_sales.isLoading()) {
            _reload();
        }
    });
    connect(_listView, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The coroutine takes a Sale of its own, so a reload that replaces the rows cannot pull it
        // away while the detail is open.
        runDetached(_openDetail(_listModel->saleAt(index.row())), notices());
    });

    _body = new ListScreenBody(_listView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_body);

    connect(&_sales, &MinimarketSalesController::changed, this, &MinimarketSalesListScreen::_showModelState);
    // Shows the controller's present state at once, since the signal reports later changes only.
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
    // The model's list may have been replaced: the rows always point at the one it holds now.
    _listModel->setSales(_sales.sales());
    // Loading is tested first: a list still empty during the first load shows the busy bar and not
    // "No hay ventas."
    if (_sales.isLoading()) {
        _body->showLoading();
    } else if (_sales.sales().empty()) {
        _body->showMessage(QStringLiteral("No hay ventas."));
    } else {
        _body->showContent();
    }
}

QCoro::Task<> MinimarketSalesListScreen::_openDetail(Sale sale) {
    QPointer<MinimarketSalesListScreen> self(this);
    MinimarketSalesController& sales = _sales;
    auto* detail = new MinimarketSaleDetailScreen(shell(), std::move(sale));
    QCoro::Task<QVariant> closing = navigator().push(detail);
    // Suspends until the detail is closed; this screen may be gone by then, and there is no list
    // left to refresh.
    co_await closing;
    if (!self) {
        co_return;
    }
    // Done after each close, whatever happened in the detail.
    co_await sales.loadSales();
}
