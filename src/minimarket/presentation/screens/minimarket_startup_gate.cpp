#include "minimarket/presentation/screens/minimarket_startup_gate.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/screens/minimarket_onboarding_screen.h"
#include "screens/main_menu_page.h"
#include "shell/registry.h"

#include <QVBoxLayout>

namespace {

bool isOnboarded(Registry& registry) {
    try {
        return registry.get<SqliteMinimarketDatabase>().isOnboardingComplete();
    } catch (...) {
        // A store that cannot answer is treated as a new one: onboarding can be run again safely.
        return false;
    }
}

} // namespace

// The store answers in place and at once, so there is no waiting state to show.
MinimarketStartupGate::MinimarketStartupGate(Shell shell, QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("minimarketStartupGate"));
    if (isOnboarded(registry())) {
        _content = new MainMenuPage(shell, this);
    } else {
        _content = new MinimarketOnboardingScreen(shell, this);
    }
    connect(_content, &Screen::titleChanged, this, &Screen::titleChanged);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_content);
}

QString MinimarketStartupGate::title() const {
    return _content->title();
}

QList<QAction*> MinimarketStartupGate::titleActions() const {
    return _content->titleActions();
}
