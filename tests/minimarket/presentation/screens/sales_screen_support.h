#pragma once

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "shell/navigator.h"
#include "support/shell_fixture.h"

#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Helpers for driving the sales list, the sale detail and the reports inside the program's window.

inline MinimarketSalesController& salesModel(ShellFixture& shell) {
    return shell.registry->get<MinimarketSalesController>();
}

// Pushes a new screen of that type and waits for the load of the sales that follows its first frame.
template <typename S> S* openLoaded(ShellFixture& shell) {
    QSignalSpy notified(&salesModel(shell), &MinimarketSalesController::changed);
    auto* screen = new S(shell.window->shell());
    shell.navigator().push(screen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notified.count() >= 2 && !salesModel(shell).isLoading(); }));
    QCoreApplication::processEvents();
    return screen;
}

inline void clickRow(QListView* view, int row) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid()) << "row " << row << " is not laid out";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QCoreApplication::processEvents();
}

// Waits until the window shows a screen with that object name on top.
inline bool showsScreen(ShellFixture& shell, const char* objectName) {
    return QTest::qWaitFor([&] {
        return shell.current() != nullptr && shell.current()->objectName() == QLatin1String(objectName);
    });
}
