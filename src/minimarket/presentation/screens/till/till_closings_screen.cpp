/*
 * Lists past closings and opens the detail of the one clicked. The rows are built only in
 * _showModelState(), which runs once in the constructor and again at each changed signal;
 * firstFrameShown() starts the load and does not wait for it.
 */
#include "minimarket/presentation/screens/till/till_closings_screen.h"

#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/screens/till/till_closing_detail_screen.h"
#include "minimarket/presentation/screens/till/till_texts.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Each row carries its session id as text under this role, which is all the click handler needs.
constexpr int sessionIdRole = Qt::UserRole;

} // namespace

TillClosingsScreen::TillClosingsScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _till(registry().get<MinimarketTillController>()) {
    setObjectName(QStringLiteral("tillClosingsScreen"));
    setTitle(QStringLiteral("Cierres de caja"));

    _emptyLabel = new QLabel(QStringLiteral("Todavía no hay cierres de caja."));
    _emptyLabel->setObjectName(QStringLiteral("noClosingsLabel"));
    theme::setTextStyle(_emptyLabel, theme::TextStyle::bodyMuted);
    _list = new QListWidget();
    _list->setObjectName(QStringLiteral("closingList"));
    _list->setWordWrap(true);
    _list->setSpacing(4);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Copied out before the push, because a later rebuild clears the list and deletes the
        // item.
        const CashSessionId id(item->data(sessionIdRole).toString());
        // Nothing waits for the detail: the list stays as it is.
        runDetached(navigator().push(new TillClosingDetailScreen(this->shell(), id)), notices());
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->addWidget(_emptyLabel);
    layout->addWidget(_list, 1);

    connect(&_till, &MinimarketTillController::changed, this, &TillClosingsScreen::_showModelState);
    // Shows what the controller already holds, as the signal only reports later changes.
    _showModelState();
}

void TillClosingsScreen::firstFrameShown() {
    runDetached(_till.loadClosings(), notices());
}

void TillClosingsScreen::_showModelState() {
    _list->clear();
    for (const CashSession& session : _till.closings()) {
        // Relies on closings() holding only sessions that have a closing; an open one here would
        // dereference an empty optional.
        const CashClosing& closing = *session.closing();
        // Giving _list as the parent also appends the row, so rows keep the controller's order.
        auto* item = new QListWidgetItem(
            QStringLiteral("Abierta %1 · Cerrada %2\nEsperado %3 · Contado %4 · %5")
                .arg(tillDateTime(session.openedAt()), tillDateTime(closing.closedAt),
                     formatClp(closing.expectedCashPesos), formatClp(closing.countedCashPesos),
                     differenceText(closing.differencePesos())),
            _list);
        item->setData(sessionIdRole, session.id().value());
    }
    _emptyLabel->setVisible(_till.closings().empty());
    _list->setVisible(!_till.closings().empty());
}
