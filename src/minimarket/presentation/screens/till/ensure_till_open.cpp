/*
 * Makes sure a session is open before the caller goes on: it reloads the till, returns at once if
 * one is open, and otherwise runs the opening dialog and opens with the float typed there. The
 * screen can be destroyed during a wait, so self is checked after each one before the screen is
 * used again.
 */
#include "minimarket/presentation/screens/till/ensure_till_open.h"

#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/screens/till/open_till_dialog.h"
#include "shell/dialogs.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/screen.h"

#include <QPointer>

// acceptText is taken by value because it is read only after the first wait, when a caller's
// string may be gone.
QCoro::Task<bool> ensureTillOpen(Screen* screen, QString acceptText) {
    const QPointer<Screen> self(screen);
    MinimarketTillController& till = screen->registry().get<MinimarketTillController>();
    // Read again: the till may have been opened or closed from another screen since the last load.
    co_await till.load();
    if (!self) {
        co_return false;
    }
    if (till.openSession()) {
        co_return true;
    }
    auto* dialog = new OpenTillDialog(till.proposedFloatPesos(), screen, acceptText);
    const std::optional<std::int64_t> openingFloat = co_await showDialog(dialog);
    if (!self || !openingFloat) {
        co_return false;
    }
    const bool opened = co_await till.open(*openingFloat);
    if (!self) {
        co_return false;
    }
    if (!opened) {
        screen->notices().show(till.failure() ? failureSentence(till.failure())
                                              : QStringLiteral("No se pudo abrir la caja"),
                               NoticeKind::failure);
    }
    co_return opened;
}
