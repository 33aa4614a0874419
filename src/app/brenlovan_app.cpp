#include "app/brenlovan_app.h"

#include "minimarket/presentation/screens/minimarket_startup_gate.h"
#include "shell/icon_button_names.h"
#include "shell/keyboard_activation.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QVBoxLayout>

// The theme comes before any widget exists, this one included: a widget takes its font when it is made,
// and a font that the style sheet has set on it does not follow a later change of the application font.
BrenlovanApp::BrenlovanApp(Registry& registry, QWidget* parent)
    : QWidget((theme::apply(), parent)) {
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
}
