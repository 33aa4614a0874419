/*
 * Runs the till from one page: opening it, recording cash in and out, and closing it. Clicks start
 * the coroutines _open(), _recordMovement() and _close(), which show a dialog, hand its answer to
 * the controller and report the outcome as a notice. The widgets are not updated there;
 * _showModelState() redraws them from the controller when it signals a change. The coroutines
 * share _busy, which lets one dialog run at a time, and after each wait they check that the screen
 * still exists.
 */
#include "minimarket/presentation/screens/till/till_screen.h"

#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/screens/till/cash_movement_dialog.h"
#include "minimarket/presentation/screens/till/close_till_dialog.h"
#include "minimarket/presentation/screens/till/open_till_dialog.h"
#include "minimarket/presentation/screens/till/till_closing_detail_screen.h"
#include "minimarket/presentation/screens/till/till_closings_screen.h"
#include "minimarket/presentation/screens/till/till_figures.h"
#include "minimarket/presentation/screens/till/till_texts.h"
#include "screens/components/scrolled_page.h"
#include "shell/dialogs.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QPushButton* actionButton(const QString& text, const char* objectName, theme::ButtonRole role) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCursor(Qt::PointingHandCursor);
    theme::setButtonRole(button, role);
    return button;
}

// The controller's own reason is preferred; the fallback is for a refusal that left no failure
// behind.
QString failureOr(const MinimarketTillController& till, const QString& fallback) {
    return till.failure() ? failureSentence(till.failure()) : fallback;
}

} // namespace

TillScreen::TillScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _till(registry().get<MinimarketTillController>()) {
    setObjectName(QStringLiteral("tillScreen"));
    setTitle(QStringLiteral("Caja"));

    _stateLabel = new QLabel();
    _stateLabel->setObjectName(QStringLiteral("tillStateLabel"));
    theme::setTextStyle(_stateLabel, theme::TextStyle::headline);

    _openButton = actionButton(QStringLiteral("Abrir caja"), "openTillButton", theme::ButtonRole::filled);
    // A slot cannot wait for a coroutine, so the click hands it to runDetached() together with the
    // notices.
    connect(_openButton, &QPushButton::clicked, this, [this] { runDetached(_open(), notices()); });

    // Holds what only makes sense with an open session, so _showModelState() shows or hides it in
    // one step.
    _openPart = new QWidget();
    _openPart->setObjectName(QStringLiteral("openTillPart"));
    auto* openColumn = new QVBoxLayout(_openPart);
    openColumn->setContentsMargins(0, 0, 0, 0);
    openColumn->setSpacing(12);
    _figures = new TillFigures();
    openColumn->addWidget(_figures);
    auto* actions = new QHBoxLayout();
    QPushButton* cashIn = actionButton(QStringLiteral("Ingreso"), "cashInButton", theme::ButtonRole::tonal);
    QPushButton* cashOut = actionButton(QStringLiteral("Retiro"), "cashOutButton", theme::ButtonRole::tonal);
    QPushButton* close =
        actionButton(QStringLiteral("Cerrar caja"), "closeTillButton", theme::ButtonRole::filled);
    connect(cashIn, &QPushButton::clicked, this,
            [this] { runDetached(_recordMovement(CashMovementKind::cashIn), notices()); });
    connect(cashOut, &QPushButton::clicked, this,
            [this] { runDetached(_recordMovement(CashMovementKind::cashOut), notices()); });
    connect(close, &QPushButton::clicked, this, [this] { runDetached(_close(), notices()); });
    actions->addWidget(cashIn);
    actions->addWidget(cashOut);
    actions->addStretch(1);
    actions->addWidget(close);
    openColumn->addLayout(actions);
    auto* movementsHeading = new QLabel(QStringLiteral("Movimientos"));
    movementsHeading->setObjectName(QStringLiteral("movementsHeading"));
    theme::setTextStyle(movementsHeading, theme::TextStyle::title);
    openColumn->addWidget(movementsHeading);
    _noMovementsLabel = new QLabel(QStringLiteral("Sin ingresos, retiros ni anulaciones."));
    _noMovementsLabel->setObjectName(QStringLiteral("noMovementsLabel"));
    theme::setTextStyle(_noMovementsLabel, theme::TextStyle::bodyMuted);
    openColumn->addWidget(_noMovementsLabel);
    _movementList = new QListWidget();
    _movementList->setObjectName(QStringLiteral("movementList"));
    // A click on a movement does nothing, so no row is shown as selected.
    _movementList->setSelectionMode(QAbstractItemView::NoSelection);
    _movementList->setMinimumHeight(160);
    openColumn->addWidget(_movementList);

    _blindCountSwitch = new QCheckBox(QStringLiteral("Conteo a ciegas"));
    _blindCountSwitch->setObjectName(QStringLiteral("blindCountSwitch"));
    _blindCountSwitch->setToolTip(QStringLiteral(
        "Al cerrar, el efectivo esperado y la diferencia se ven solo después de guardar el conteo."));
    // The choice goes straight to the controller, and _showModelState() reads it back from there,
    // so the controller's value is the one that counts.
    connect(_blindCountSwitch, &QCheckBox::toggled, this, [this](bool blind) { _till.setBlindCount(blind); });

    QPushButton* closings =
        actionButton(QStringLiteral("Cierres de caja"), "closingsButton", theme::ButtonRole::outlined);
    connect(closings, &QPushButton::clicked, this, [this] {
        // Nothing waits for the list: there is nothing to do here when it closes.
        runDetached(navigator().push(new TillClosingsScreen(this->shell())), notices());
    });

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("tillContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(16);
    column->addWidget(_stateLabel);
    column->addWidget(_openButton, 0, Qt::AlignLeft);
    column->addWidget(_openPart);
    column->addWidget(_blindCountSwitch);
    column->addWidget(closings, 0, Qt::AlignLeft);
    column->addStretch(1);
    fillWithScrolledPage(this, page, QStringLiteral("tillScroll"));

    connect(&_till, &MinimarketTillController::changed, this, &TillScreen::_showModelState);
    // Draws what is already loaded, since the signal connected above only reports later changes.
    _showModelState();
}

void TillScreen::firstFrameShown() {
    // Started, not awaited: the screen follows the model's notifications.
    runDetached(_till.load(), notices());
}

void TillScreen::_showModelState() {
    const std::optional<CashSession>& session = _till.openSession();
    _stateLabel->setText(tillStateText(session));
    _openButton->setVisible(!session);
    _openPart->setVisible(session.has_value());
    {
        // Setting the box from the controller would emit toggled and call setBlindCount() again
        // from inside a change notification; the blocker keeps this to real clicks.
        const QSignalBlocker quiet(_blindCountSwitch);
        _blindCountSwitch->setChecked(_till.blindCount());
    }
    // The open part is hidden by now, so its old figures and movements can stay until a session
    // opens and they are rebuilt.
    if (!session) {
        return;
    }
    // Blind counting also hides the expected cash here, otherwise it could be read before closing.
    _figures->showSession(*session, !_till.blindCount());
    _movementList->clear();
    for (const CashMovement& movement : _till.movements()) {
        const QString time = LocalTime().dateTime(movement.occurredAt()).toString(QStringLiteral("HH:mm"));
        _movementList->addItem(time + QStringLiteral("  ") + movementText(movement) + QStringLiteral("  ") +
                               movementAmountText(movement));
    }
    _noMovementsLabel->setVisible(_till.movements().empty());
    _movementList->setVisible(!_till.movements().empty());
}

QCoro::Task<> TillScreen::_open() {
    // A click while another dialog of this screen is up is dropped, not queued.
    if (_busy) {
        co_return;
    }
    const QPointer<TillScreen> self(this);
    MinimarketTillController& till = _till;
    _busy = true;
    auto* dialog = new OpenTillDialog(till.proposedFloatPesos(), this);
    const std::optional<std::int64_t> openingFloat = co_await showDialog(dialog);
    // If the screen was destroyed meanwhile, its members are gone with it, so this test has to
    // come before _busy is written.
    if (!self) {
        co_return;
    }
    // Released before the answer is looked at, so cancelling leaves the buttons working too.
    _busy = false;
    // An empty answer means no float was given; a float of 0 is an answer and goes on to open the
    // till.
    if (!openingFloat) {
        co_return;
    }
    const bool opened = co_await till.open(*openingFloat);
    if (!self) {
        co_return;
    }
    if (opened) {
        notices().show(QStringLiteral("Caja abierta"), NoticeKind::success);
    } else {
        notices().show(failureOr(till, QStringLiteral("No se pudo abrir la caja")), NoticeKind::failure);
    }
}

// Serves both buttons: kind picks the dialog's title, travels back inside the answer and chooses
// the success notice.
QCoro::Task<> TillScreen::_recordMovement(CashMovementKind kind) {
    if (_busy) {
        co_return;
    }
    const QPointer<TillScreen> self(this);
    MinimarketTillController& till = _till;
    _busy = true;
    auto* dialog = new CashMovementDialog(kind, this);
    const std::optional<CashMovementInput> input = co_await showDialog(dialog);
    if (!self) {
        co_return;
    }
    _busy = false;
    if (!input) {
        co_return;
    }
    // Kept in a named local for the same reason as the closing task in _close().
    QCoro::Task<bool> recording = till.recordMovement(*input);
    const bool recorded = co_await recording;
    if (!self) {
        co_return;
    }
    if (recorded) {
        notices().show(kind == CashMovementKind::cashIn ? QStringLiteral("Ingreso guardado")
                                                        : QStringLiteral("Retiro guardado"),
                       NoticeKind::success);
    } else {
        notices().show(failureOr(till, QStringLiteral("No se pudo guardar el movimiento")),
                       NoticeKind::failure);
    }
}

QCoro::Task<> TillScreen::_close() {
    // Without a session there is nothing to count, so no load is started either.
    if (_busy || !_till.openSession()) {
        co_return;
    }
    const QPointer<TillScreen> self(this);
    MinimarketTillController& till = _till;
    // Set before the load, so a second click while it runs starts no second closing.
    _busy = true;
    // The figures as they stand now: a sale made on another screen since this one was shown is in them.
    co_await till.load();
    if (!self) {
        co_return;
    }
    // The reload can find that the till was closed elsewhere. This exit never reaches the dialog,
    // so it has to release _busy itself or the actions would stay blocked.
    if (!till.openSession()) {
        _busy = false;
        co_return;
    }
    // Copied before the dialog opens, since the controller's session can change while the person
    // counts; the closing then names the session that was counted.
    const CashSessionId sessionId = till.openSession()->id();
    // The dialog takes the expected cash once, when it is built, which is why the reload comes
    // first.
    auto* dialog = new CloseTillDialog(*till.openSession(), till.blindCount(), this);
    const std::optional<TillCount> count = co_await showDialog(dialog);
    if (!self) {
        co_return;
    }
    _busy = false;
    if (!count) {
        co_return;
    }
    // The task is made before it is awaited: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<CashSession>> closing = till.close({
        .sessionId = sessionId,
        .counts = count->counts,
        .countedPesos = count->countedPesos,
        .leftInDrawerPesos = count->leftInDrawerPesos,
        .note = count->note,
    });
    const std::optional<CashSession> closed = co_await closing;
    if (!self) {
        co_return;
    }
    if (!closed) {
        notices().show(failureOr(till, QStringLiteral("No se pudo cerrar la caja")), NoticeKind::failure);
        co_return;
    }
    // Reads the difference from the session returned by the close, not from openSession(), which
    // need no longer hold one.
    notices().show(QStringLiteral("Caja cerrada: ") + differenceText(closed->closing()->differencePesos()),
                   NoticeKind::success);
    // The stored closing with its figures: with a blind count, the first time the difference shows.
    // Nothing waits for it.
    runDetached(navigator().push(new TillClosingDetailScreen(this->shell(), closed->id())), notices());
}
