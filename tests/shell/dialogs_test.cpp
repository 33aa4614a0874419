/*
 * Checks what awaiting showDialog gives for several endings of a dialog: its answer when accepted,
 * nothing when rejected, closed or destroyed along with its parent. Small coroutines await the
 * dialog and write the outcome through a pointer, so the plain test body can start them, end the
 * dialog and wait for the result to appear.
 */
#include "shell/dialogs.h"
#include "support/soon.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class NumberDialog : public QDialog {
public:
    using QDialog::QDialog;
    std::optional<int> answer() const { return 7; }
};

QCoro::Task<> ask(NumberDialog* dialog, std::optional<std::optional<int>>* result) {
    *result = co_await showDialog(dialog);
}

TEST(Dialogs, AcceptedDialogAnswersAndAnyOtherEndingAnswersNothing) {
    struct Case {
        void (*end)(QDialog*);
        std::optional<int> answer;
    };
    const Case cases[] = {
        {[](QDialog* dialog) { dialog->accept(); }, 7},
        {[](QDialog* dialog) { dialog->reject(); }, std::nullopt},
        {[](QDialog* dialog) { dialog->close(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        QWidget screen;
        screen.show();
        QPointer<NumberDialog> dialog = new NumberDialog(&screen);
        // The outer optional is empty while the coroutine still waits; the inner one is the
        // dialog's answer. A rejected dialog thus gives a filled outer with an empty inner, which
        // a single optional could not tell from still waiting.
        std::optional<std::optional<int>> result;
        ask(dialog, &result);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

        c.end(dialog);
        ASSERT_TRUE_SOON(result.has_value());
        EXPECT_EQ(*result, c.answer);
        ASSERT_TRUE_SOON(dialog.isNull());
    }
}

// Keeps what the dialog answered, and whether its screen was gone by the time the task resumed.
QCoro::Task<> askNotingTheScreen(NumberDialog* dialog, std::optional<std::optional<int>>* result,
                                 bool* screenGoneWhenResumed) {
    const QPointer<QWidget> screen(dialog->parentWidget());
    *result = co_await showDialog(dialog);
    *screenGoneWhenResumed = screen.isNull();
}

TEST(Dialogs, ADialogDestroyedWithItsScreenAnswersNothingOnceTheScreenIsGone) {
    auto* screen = new QWidget();
    screen->show();
    QPointer<NumberDialog> dialog = new NumberDialog(screen);
    std::optional<std::optional<int>> result;
    bool screenGoneWhenResumed = false;
    askNotingTheScreen(dialog, &result, &screenGoneWhenResumed);
    ASSERT_TRUE(dialog->isVisible());

    delete screen;
    EXPECT_TRUE(dialog.isNull());
    // Deleting the parent takes the dialog with it but must not resume the task inside the delete;
    // the result comes only when events run.
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE_SOON(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(screenGoneWhenResumed);
}

} // namespace
