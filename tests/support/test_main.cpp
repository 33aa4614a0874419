#include "shell/signal_or_destruction.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Windows are drawn offscreen and local time is Chile's (UTC-3 in December), whatever the machine has.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "America/Santiago", 1);
    // No test reaches the keyring of the person running them: only tests/support/with-secret-service,
    // which starts a Secret Service of its own on a bus of its own, lets the session bus through.
    if (std::getenv("BRENLO_TEST_SECRET_SERVICE") == nullptr) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brenlo-tests-have-no-session-bus", 1);
    }
    QStandardPaths::setTestModeEnabled(true);
    // Each test process keeps its preferences apart: ctest runs tests side by side, and a backup folder or a
    // till setting written by one must never be what another reads.
    const QTemporaryDir preferences;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
    QApplication app(argc, argv);
    // Tests click faster than any hand. The navigator would take a click right after a screen closed for
    // the second click of a double click and drop it; the tests of that guard set the interval back.
    QApplication::setDoubleClickInterval(0);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // What the tests left waiting on their widgets ends here, so that no coroutine frame outlives the run.
    finishWaitingTasks();
    return status;
}
