/*
 * Checks both ends of signal handling: one signal makes the program quit normally, a second one
 * kills it. The first test runs the built program as a child process; the second raises the
 * signals inside a death test.
 */
#include "app/termination_signals.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The real program, offscreen, over a data folder of its own: once its store exists it is up (a signal
// that comes before its event loop runs is answered as soon as the loop starts).
TEST(TerminationSignals, TheProgramEndsInOrderAndExitsWithZeroOnSigtermAndSigint) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        QTemporaryDir home;
        // Starts from the inherited environment so that the program still finds its libraries,
        // then points data and settings into the temporary folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(BRENLO_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted());
        const QString store = home.filePath(QStringLiteral("data/Brenlo/Brenlo/brenlo_minimarket.db"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(store); }, 60'000));

        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(60'000));
        // A process killed by the signal's default action would count as CrashExit, so this shows
        // that the signal was handled.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
}

TEST(TerminationSignals, ASecondSignalWhileQuittingEndsTheProcessAtOnce) {
    // This style runs the test program afresh for the child instead of only forking a process that
    // may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text on stderr proves that the first signal returned; reaching exit(0) would mean that
    // the second one did not kill.
    EXPECT_EXIT(
        {
            const TerminationSignals handled;
            std::raise(SIGTERM);
            std::fputs("alive after the first signal\n", stderr);
            std::raise(SIGTERM);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "alive after the first signal");
}

} // namespace
