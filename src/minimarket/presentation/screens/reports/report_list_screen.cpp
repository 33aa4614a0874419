#include "minimarket/presentation/screens/reports/report_list_screen.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/screens/reports/report_group_model.h"
#include "screens/components/list_screen_body.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "shell/run_detached.h"

#include <QListView>
#include <QVBoxLayout>

ReportListScreen::ReportListScreen(Shell shell, ReportPeriod period, QString (*titleOf)(QDate key),
                                   QWidget* parent)
    : Screen(shell, parent)
    , _sales(registry().get<MinimarketSalesController>())
    , _period(period) {
    _groupModel = new ReportGroupModel(titleOf, this);
    _listView = rowListView(_groupModel, new ReportRowDelegate(), "reportList");
    _listView->viewport()->setCursor(Qt::PointingHandCursor);
    _listView->setStyleSheet(
        QStringLiteral("QListView { background: transparent; padding-top: 4px; padding-bottom: 16px; }"));
    // A click, or Enter and Space on the row the keyboard is on.
    connect(_listView, &QListView::clicked, this, &ReportListScreen::_open);
    connect(_listView, &QListView::activated, this, &ReportListScreen::_open);

    _body = new ListScreenBody(_listView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_body);

    connect(&_sales, &MinimarketSalesController::changed, this, &ReportListScreen::_rebuild);
    _rebuild();
}

void ReportListScreen::firstFrameShown() {
    // Started, not awaited: the list follows the model's notifications.
    runDetached(_sales.loadSales(), notices());
}

void ReportListScreen::_rebuild() {
    if (_sales.isLoading()) {
        _body->showLoading();
        return;
    }
    if (_sales.errorMessage()) {
        _grouped = SaleSummaryList();
        _groupModel->setGroups({});
        _body->showMessage(QStringLiteral("Error: ") + failureSentence(_sales.failure()));
        return;
    }
    // The model notifies for its cart too; the same list needs no new groups.
    if (!_sales.sales().isSameAs(_grouped)) {
        _grouped = _sales.sales();
        _groupModel->setGroups(groupSales(_grouped, _period));
    }
    if (_groupModel->rowCount() == 0) {
        _body->showMessage(QStringLiteral("No hay ventas para generar reportes."));
    } else {
        _body->showContent();
    }
}

void ReportListScreen::_open(const QModelIndex& index) {
    // Nothing waits for the detail: it and the list both follow the model.
    runDetached(navigator().push(detailScreen(_groupModel->groupAt(index.row()).key)), notices());
}
