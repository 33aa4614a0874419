#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class Screen;

// The window's stack of screens under one title bar. The title bar shows the top screen's title and
// title actions, and a back button when there is a screen to go back to; Escape and Alt+Left go back too.
// The navigator owns every screen on its stack and deletes each one after it leaves.
//
// For the system's double-click interval after a screen closes, clicks and key presses do not reach the
// screen it uncovered nor the title bar: the second click of a double click on a button that closes its
// screen would otherwise act on whatever lies under it.
class Navigator : public QWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);

    // Shows the screen on top and ends, with the screen's result, when the screen leaves the stack, or
    // with no result when it is destroyed on the stack (with the window); the waiting side resumes on a
    // later turn of the event loop. The screen is shown at once, whether or not the task is awaited.
    QCoro::Task<QVariant> push(Screen* screen);
    // Puts the screen in place of the top one; whoever waits for the top one gets an empty result.
    void replace(Screen* screen);
    // Takes the screen off the stack and ends its push with the result. A screen that is not on the
    // stack (closed already) is ignored, so closing twice is harmless.
    void close(Screen* screen, QVariant result = {});
    // Closes the top screen when there is one under it and the screen agrees (Screen::mayGoBack).
    void back();

    Screen* current() const;
    int depth() const { return static_cast<int>(_screens.size()); }
    bool canGoBack() const { return _screens.size() > 1; }

signals:
    void currentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _add(Screen* screen);
    void _refreshTitleBar();
    // Whether an input event for the receiver lands in this window (the title bar or the top screen).
    bool _isInWindow(QObject* receiver) const;

    QWidget* _titleBar;
    QToolButton* _backButton;
    QLabel* _titleLabel;
    QHBoxLayout* _actionsLayout;
    QList<QToolButton*> _actionButtons;
    QStackedWidget* _stack;
    QList<Screen*> _screens; // bottom first
    QMetaObject::Connection _titleConnection;
    QPointer<Screen> _uncovered; // the screen that a close brought to the top, while it is guarded
    QElapsedTimer _sinceUncovered;
    bool _swallowedPress = false; // its release is swallowed too
};
