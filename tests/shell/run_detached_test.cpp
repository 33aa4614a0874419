/*
 * Checks where the exception of a task that nobody awaits ends up: in a failure notice while the
 * Notices object lives, and in the log once it is gone. Three small coroutines fail at once, with
 * a busy database, or after a wait, and runDetached takes each over.
 */
#include "minimarket/domain/errors.h"
#include "shell/notices.h"
#include "shell/run_detached.h"
#include "support/soon.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <SQLiteCpp/Exception.h>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// The unreachable co_return makes this a coroutine, so the exception is kept in the task instead
// of leaving the call before runDetached is reached.
QCoro::Task<> failAtOnce() {
    throw InvalidArgument("Total cannot be negative");
    co_return;
}

QCoro::Task<> failOnABusyStore() {
    throw SQLite::Exception("database is locked", SQLITE_BUSY);
    co_return;
}

QCoro::Task<int> failAfterAWait() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
    throw std::runtime_error("Listener failed");
}

TEST(RunDetached, WhatATaskThrowsIsShownAsAFailureNotice) {
    QWidget window;
    window.show();
    Notices notices(&window);

    runDetached(failAtOnce(), notices);
    EXPECT_TRUE(notices.isShowing());
    EXPECT_EQ(notices.kind(), NoticeKind::failure);
    EXPECT_EQ(notices.text(), "Invalid argument(s): Total cannot be negative");

    runDetached(failAfterAWait(), notices);
    ASSERT_EQ_SOON(notices.text(), QStringLiteral("Listener failed"));
    EXPECT_EQ(notices.kind(), NoticeKind::failure);

    // A failure that has words of its own is said in them, as the screens say it.
    runDetached(failOnABusyStore(), notices);
    EXPECT_EQ(notices.text(),
              "Otro programa está usando la base de datos de la tienda. Espera a que termine e "
              "intenta de nuevo.");
}

// Outside the test because the message handler is a plain function pointer, so its lambda can
// capture nothing.
QStringList logged;

TEST(RunDetached, AFailureAfterTheNoticesAreGoneIsLogged) {
    QWidget window;
    auto notices = std::make_unique<Notices>(&window);
    runDetached(failAfterAWait(), *notices);
    // Done before events run, so the timer cannot have fired while the notices still existed.
    notices.reset();

    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    const bool ended = QTest::qWaitFor([] { return !logged.isEmpty(); });
    // Put back before the assertion, which leaves the test at once when it fails.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ended);
    EXPECT_EQ(logged,
              QStringList({QStringLiteral("A task failed after its window was gone: Listener failed")}));
}

} // namespace
