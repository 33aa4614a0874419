/*
 * Shows the products to reorder as a list that mirrors the controller's replenishment candidates.
 * The first frame and the refresh action both start a load, and nothing here waits for its result.
 * The controller's change signal leads to _showModelState, which picks one of three views:
 * loading, a message for an empty list, or the rows. Each row's text and colour come from
 * describeCandidate, called through the delegate.
 */
#include "minimarket/presentation/screens/catalogue/minimarket_replenishment_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/catalogue/product_row_delegate.h"
#include "screens/components/list_screen_body.h"
#include "shell/icons.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QListView>
#include <QVBoxLayout>

namespace {

const QColor urgentRed(0xf4, 0x43, 0x36);
const QColor lowOrange(0xff, 0x98, 0x00);

// Stock -2 gives "Stock negativo" in red, 0 gives "Sin stock" in red, and 3 gives "Stock bajo" in
// orange.
ProductRow describeCandidate(const Product& product) {
    // A product without a stock figure counts as 0 for the urgency and colour, but the subtitle
    // formats the original optional.
    const std::int64_t stock = product.stockOnHand().value_or(0);
    QString urgency = QStringLiteral("Stock bajo");
    if (stock < 0) {
        urgency = QStringLiteral("Stock negativo");
    } else if (stock == 0) {
        urgency = QStringLiteral("Sin stock");
    }
    const std::string_view unit = storedName(product.stockUnit());
    return {
        .icon = product.type() == ProductType::weighed ? "scale" : "inventory_2",
        .iconColor = stock > 0 ? lowOrange : urgentRed,
        .title = product.name(),
        .subtitle = urgency + QStringLiteral(" · Stock: ") + formatStock(product.stockOnHand(), unit) +
                    QStringLiteral(" · Umbral: ") +
                    (product.stockThreshold() ? formatStock(product.stockThreshold(), unit)
                                              : QStringLiteral("Sin umbral")),
        .trailing = {},
    };
}

} // namespace

MinimarketReplenishmentScreen::MinimarketReplenishmentScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _products(registry().get<MinimarketProductController>()) {
    setObjectName(QStringLiteral("minimarketReplenishmentScreen"));
    setTitle(QStringLiteral("Productos por reponer"));

    auto* refresh = new QAction(icons::icon("refresh", theme::colors().onSurfaceVariant), QString(), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("Actualizar"));
    // Started, not awaited: the model notifies when the lists are in.
    connect(refresh, &QAction::triggered, this, [this] { runDetached(_products.load(), notices()); });
    addTitleAction(refresh);

    _candidates = new ProductListModel(this);
    QListView* list =
        rowListView(_candidates, new ProductRowDelegate(*_candidates, describeCandidate), "candidateList");
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _body = new ListScreenBody(list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_body);

    connect(&_products, &MinimarketProductController::changed, this,
            &MinimarketReplenishmentScreen::_showModelState);
    // The signal reports only later changes, so the state the controller already holds is drawn
    // once here. This needs _candidates and _body to exist.
    _showModelState();
}

void MinimarketReplenishmentScreen::firstFrameShown() {
    // Started, not awaited: the body follows the model's notifications.
    runDetached(_products.load(), notices());
}

void MinimarketReplenishmentScreen::_showModelState() {
    // Loading is tested first, so an empty list during a load is not announced as nothing to
    // reorder.
    if (_products.isLoading()) {
        _body->showLoading();
    } else if (_products.replenishmentCandidates().empty()) {
        _body->showMessage(QStringLiteral("No hay productos por reponer."));
    } else {
        // Rows are replaced before the content is shown, so old ones do not reappear. An unchanged
        // list returns early in setProducts, without a view reset.
        _candidates->setProducts(_products.replenishmentCandidates());
        _body->showContent();
    }
}
