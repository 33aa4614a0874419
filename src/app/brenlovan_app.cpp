#include "app/brenlovan_app.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/minimarket_startup_gate.h"
#include "screens/components/confirm_dialog.h"
#include "shell/dialogs.h"
#include "shell/icon_button_names.h"
#include "shell/keyboard_activation.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

// The theme comes before any widget exists, this one included: a widget takes its font when it is made,
// and a font that the style sheet has set on it does not follow a later change of the application font.
BrenlovanApp::BrenlovanApp(Registry& registry, QWidget* parent)
    : QWidget((theme::apply(), parent))
    , _registry(registry) {
    installKeyboardActivation();
    installIconButtonNames();
    _navigator = new Navigator(this);
    _notices = new Notices(this);
    _shell.emplace(Shell{registry, *_navigator, *_notices});
    setObjectName(QStringLiteral("brenlovanApp"));
    setWindowTitle(QStringLiteral("Brenlo"));
    setMinimumSize(minimumWindowSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    // The home screen stays at the bottom of the stack for the whole run: nobody waits for it to close.
    runDetached(_navigator->push(new MinimarketStartupGate(*_shell)), *_notices);
    // Quitting (SIGTERM's way out, among others) closes every window; it is seen before that happens.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { _quitting = true; });
}

bool BrenlovanApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::Quit) {
        _quitting = true;
    }
    return QWidget::eventFilter(watched, event);
}

void BrenlovanApp::closeEvent(QCloseEvent* event) {
    const bool saleUnderWay = _registry.isCreated<MinimarketSalesController>() &&
                              _registry.get<MinimarketSalesController>().hasLines();
    if (_quitting || _discardConfirmed || !saleUnderWay) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    // Started, not awaited: the answer closes the window again.
    runDetached(_confirmDiscardingTheSale(), *_notices);
}

QCoro::Task<> BrenlovanApp::_confirmDiscardingTheSale() {
    if (_asking) {
        co_return;
    }
    _asking = true;
    QPointer<BrenlovanApp> self(this);
    const std::optional<bool> discard = co_await showDialog(
        new ConfirmDialog(QStringLiteral("Venta en curso"),
                          QStringLiteral("Hay una venta en curso. ¿Cerrar Brenlo y descartarla?"),
                          QStringLiteral("Cerrar y descartar"), ConfirmDialog::Kind::destructive, this));
    if (!self) {
        co_return;
    }
    _asking = false;
    if (discard) {
        _discardConfirmed = true;
        close();
    }
}
