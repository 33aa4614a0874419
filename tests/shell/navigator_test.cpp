/*
 * Drives the navigator through a whole shell and checks its stack of screens: what is on top,
 * which title and buttons show, and what a push ends with. A push is awaited by a small coroutine
 * that stores its result, which stays empty until the screen is closed, replaced or destroyed and
 * events have run. The later tests cover the hook after a screen's first frame and the short time
 * after a close in which input to the uncovered screen is ignored.
 */
#include "shell/navigator.h"
#include "shell/screen.h"
#include "support/double_click_interval.h"
#include "support/shell_fixture.h"
#include "support/soon.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A screen entirely covered by a list, as list screens are; counts its first-frame calls.
class ListScreen : public Screen {
public:
    ListScreen(Shell shell, const QString& title)
        : Screen(shell) {
        setTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QListWidget());
    }
    int firstFrames = 0;

protected:
    void firstFrameShown() override { ++firstFrames; }
};

// Keeps what a push ended with.
QCoro::Task<> awaitPush(Navigator* navigator, Screen* screen, std::optional<QVariant>* result) {
    *result = co_await navigator->push(screen);
}

TEST(Navigator, PushedScreenIsShownUnderItsTitleAndItsPushEndsWithItsResult) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    Screen* root = shell.current();
    auto* back = shell.find<QToolButton>("backButton");
    EXPECT_TRUE(back->isHidden());
    EXPECT_TRUE(shell.find<QToolButton>("replenishmentButton")->isVisible());

    auto* screen = new ListScreen(shell.window->shell(), QStringLiteral("Primera"));
    std::optional<QVariant> result;
    // The coroutine runs up to its co_await before this call returns, so the screen is already on
    // top in the next line; only the result is left for later. The task it returns is dropped,
    // which does not stop it.
    awaitPush(&shell.navigator(), screen, &result);
    EXPECT_EQ(shell.current(), screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Primera");
    // The menu's title actions left with the menu.
    ASSERT_EQ_SOON(shell.window->findChild<QToolButton*>("replenishmentButton"), nullptr);
    EXPECT_FALSE(result.has_value());

    shell.navigator().close(screen, 42);
    ASSERT_TRUE_SOON(result.has_value());
    EXPECT_EQ(*result, QVariant(42));
    EXPECT_EQ(shell.current(), root);
    EXPECT_TRUE(back->isHidden());
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Brenlo");

    // A second close of the same screen changes nothing.
    shell.navigator().close(screen, 7);
    // Gives a wrongly repeated result time to arrive; it would overwrite 42 with 7.
    QTest::qWait(20);
    EXPECT_EQ(*result, QVariant(42));
    EXPECT_EQ(shell.navigator().depth(), 1);
}

TEST(Navigator, BackButtonEscapeAndAltLeftCloseTheTopScreenWithNoResult) {
    const std::function<void(ShellFixture&)> backs[] = {
        [](ShellFixture& shell) { QTest::mouseClick(shell.find<QToolButton>("backButton"), Qt::LeftButton); },
        [](ShellFixture& shell) { QTest::keyClick(shell.window.get(), Qt::Key_Escape); },
        [](ShellFixture& shell) { QTest::keyClick(shell.window.get(), Qt::Key_Left, Qt::AltModifier); },
    };
    // A fresh shell for each way back keeps one from leaning on the state another left. Two
    // screens lie on the root, so the first step must uncover the lower one, the second the root,
    // and the third must change nothing.
    for (std::size_t i = 0; i < std::size(backs); ++i) {
        SCOPED_TRACE(i);
        ShellFixture shell(ShellFixture::Store::onboarded);
        Screen* root = shell.current();
        auto* lower = new ListScreen(shell.window->shell(), QStringLiteral("Abajo"));
        auto* upper = new ListScreen(shell.window->shell(), QStringLiteral("Arriba"));
        std::optional<QVariant> lowerResult;
        std::optional<QVariant> upperResult;
        awaitPush(&shell.navigator(), lower, &lowerResult);
        awaitPush(&shell.navigator(), upper, &upperResult);

        backs[i](shell);
        EXPECT_EQ(shell.current(), lower);
        ASSERT_TRUE_SOON(upperResult.has_value());
        // The push did end, so the optional is filled, but with an invalid QVariant: closed with
        // no result.
        EXPECT_FALSE(upperResult->isValid());
        backs[i](shell);
        ASSERT_TRUE_SOON(lowerResult.has_value());
        EXPECT_EQ(shell.current(), root);
        // The root screen is never closed by going back.
        backs[i](shell);
        EXPECT_EQ(shell.current(), root);
    }
}

TEST(Navigator, ReplaceEndsTheReplacedScreensPushAndKeepsTheDepth) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    auto* first = new ListScreen(shell.window->shell(), QStringLiteral("Primera"));
    auto* second = new ListScreen(shell.window->shell(), QStringLiteral("Segunda"));
    std::optional<QVariant> firstResult;
    awaitPush(&shell.navigator(), first, &firstResult);
    QPointer<ListScreen> replaced(first);

    shell.navigator().replace(second);
    ASSERT_TRUE_SOON(firstResult.has_value());
    EXPECT_FALSE(firstResult->isValid());
    EXPECT_EQ(shell.current(), second);
    // The root and the second screen: the replaced screen's place was taken, not added to, which
    // would make 3.
    EXPECT_EQ(shell.navigator().depth(), 2);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Segunda");
    ASSERT_TRUE_SOON(replaced.isNull());
}

// Keeps what a push ended with, and whether its screen was gone by the time the push resumed.
QCoro::Task<> awaitPushNotingTheScreen(Navigator* navigator, Screen* screen, std::optional<QVariant>* result,
                                       bool* goneWhenResumed) {
    // A QPointer turns null when the screen is destroyed, so it can be asked after the wait, where
    // the raw pointer could not.
    const QPointer<Screen> pushed(screen);
    *result = co_await navigator->push(screen);
    *goneWhenResumed = pushed.isNull();
}

TEST(Navigator, AScreenDestroyedOnTheStackEndsItsPushWithNoResultOnceItIsGone) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    auto* screen = new ListScreen(shell.window->shell(), QStringLiteral("Abierta"));
    std::optional<QVariant> result;
    bool goneWhenResumed = false;
    awaitPushNotingTheScreen(&shell.navigator(), screen, &result, &goneWhenResumed);

    // The window goes with the screen still on its stack, as at the end of a run.
    shell.window.reset();
    // Nothing resumes during the destruction itself; the coroutine goes on from the event loop,
    // when the screen is already gone.
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE_SOON(result.has_value());
    EXPECT_FALSE(result->isValid());
    EXPECT_TRUE(goneWhenResumed);
}

TEST(Navigator, FirstFrameHookRunsOnceAfterTheFirstFrameEvenUnderAnOpaqueList) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    auto* screen = new ListScreen(shell.window->shell(), QStringLiteral("Lista"));
    shell.navigator().push(screen);
    EXPECT_EQ(screen->firstFrames, 0);
    ASSERT_EQ_SOON(screen->firstFrames, 1);
    // More paints, by a direct repaint and by a resize, must not call the hook again: the count
    // stays at 1.
    screen->repaint();
    shell.window->resize(900, 650);
    QTest::qWait(50);
    EXPECT_EQ(screen->firstFrames, 1);
}

// A screen with one button in its top left corner, which counts its clicks or closes the screen.
class ButtonScreen : public Screen {
public:
    ButtonScreen(Shell shell, const QString& title, bool closes)
        : Screen(shell) {
        setTitle(title);
        button = new QPushButton(title, this);
        button->setGeometry(10, 10, 200, 60);
        connect(button, &QPushButton::clicked, this, [this, closes] {
            // Counted before the close, so the handler touches no member after asking for its own
            // screen to go.
            ++clicks;
            if (closes) {
                navigator().close(this);
            }
        });
    }
    QPushButton* button;
    int clicks = 0;
};

TEST(Navigator, InputRightAfterAScreenClosedDoesNotReachTheScreenItUncovered) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    const DoubleClickInterval interval(300);
    // Both buttons have the same place and size in their screens, so a second click at the same
    // spot of the window would land on the lower one.
    auto* lower = new ButtonScreen(shell.window->shell(), QStringLiteral("Abajo"), false);
    auto* upper = new ButtonScreen(shell.window->shell(), QStringLiteral("Arriba"), true);
    shell.navigator().push(lower);
    shell.navigator().push(upper);

    // The double click on the button that closes its screen: the second click finds the lower button.
    QTest::mouseClick(upper->button, Qt::LeftButton);
    ASSERT_EQ(shell.current(), lower);
    // Click, double click, Space, Escape and the back button are tried within the interval, and
    // none may press the lower button or close its screen.
    QTest::mouseClick(lower->button, Qt::LeftButton);
    QTest::mouseDClick(lower->button, Qt::LeftButton);
    QTest::keyClick(lower->button, Qt::Key_Space);
    QTest::keyClick(shell.window.get(), Qt::Key_Escape);
    QTest::mouseClick(shell.find<QToolButton>("backButton"), Qt::LeftButton);
    EXPECT_EQ(lower->clicks, 0);
    EXPECT_EQ(shell.current(), lower);
    // A press let through without its release would leave the button held down, even with no click
    // counted.
    EXPECT_FALSE(lower->button->isDown());

    // Past the interval the screen answers again.
    QTest::qWait(350);
    // The 350 ms just waited outlast the 300 given to DoubleClickInterval above, so this click
    // counts and the Escape after it closes the screen.
    QTest::mouseClick(lower->button, Qt::LeftButton);
    EXPECT_EQ(lower->clicks, 1);
    QTest::keyClick(shell.window.get(), Qt::Key_Escape);
    EXPECT_NE(shell.current(), lower);
}

TEST(Navigator, AScreenOpenedRightAfterAnotherClosedAnswersAtOnce) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    const DoubleClickInterval interval(300);
    auto* closing = new ButtonScreen(shell.window->shell(), QStringLiteral("Cierra"), true);
    shell.navigator().push(closing);
    QTest::mouseClick(closing->button, Qt::LeftButton);

    // The pause after a close must not hold back a screen that is newly pushed: its first click
    // counts with no wait in between.
    auto* opened = new ButtonScreen(shell.window->shell(), QStringLiteral("Nueva"), false);
    shell.navigator().push(opened);
    QTest::mouseClick(opened->button, Qt::LeftButton);
    EXPECT_EQ(opened->clicks, 1);
}

} // namespace
