#include "support/shell_fixture.h"

#include "app/startup.h"
#include "minimarket/application/use_cases/open_cash_session.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/screens/minimarket_startup_gate.h"
#include "shell/navigator.h"
#include "shell/signal_or_destruction.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

ShellFixture::ShellFixture(Store store, QSize windowSize) {
    // A store that cannot be opened throws StartupFailure, which names the file and the reason.
    registry = openStoreAndBuildRegistry(folder.path());
    if (store != Store::fresh) {
        this->store().completeMinimarketOnboarding(QStringLiteral("Mi Tienda"));
    }
    if (store == Store::onboarded) {
        OpenCashSession(this->store().unitOfWork(), IdGenerator(), Clock()).call(0);
    }
    window = std::make_unique<BrenlovanApp>(*registry);
    window->resize(windowSize);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) {
        throw std::runtime_error("The test window never became active");
    }
}

// The window goes before the registry whose models its screens use, and so do the tasks that waited on
// its screens and dialogs.
ShellFixture::~ShellFixture() {
    window.reset();
    finishWaitingTasks();
}

SqliteMinimarketDatabase& ShellFixture::store() const {
    return registry->get<SqliteMinimarketDatabase>();
}

Screen* ShellFixture::current() const {
    return navigator().current();
}

Screen* ShellFixture::shown(Screen* screen) {
    if (auto* gate = qobject_cast<MinimarketStartupGate*>(screen)) {
        return gate->content();
    }
    return screen;
}

void ShellFixture::type(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

void ShellFixture::failMissing(const QString& objectName) {
    throw std::runtime_error("No widget named " + objectName.toStdString());
}
