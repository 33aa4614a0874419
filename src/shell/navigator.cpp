#include "shell/navigator.h"

#include "shell/icons.h"
#include "shell/screen.h"
#include "shell/signal_or_destruction.h"
#include "shell/theme.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

QToolButton* titleBarButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent) {
    _titleBar = new QWidget(this);
    _titleBar->setObjectName(QStringLiteral("titleBar"));
    _titleBar->setAttribute(Qt::WA_StyledBackground);
    _titleBar->setFixedHeight(64);

    _backButton = titleBarButton(_titleBar);
    _backButton->setObjectName(QStringLiteral("backButton"));
    _backButton->setIcon(icons::icon("arrow_back", theme::colors().onSurface));
    _backButton->setToolTip(QStringLiteral("Volver"));
    connect(_backButton, &QToolButton::clicked, this, &Navigator::back);

    _titleLabel = new QLabel(_titleBar);
    _titleLabel->setObjectName(QStringLiteral("titleLabel"));
    _titleLabel->setTextFormat(Qt::PlainText);

    auto* titleRow = new QHBoxLayout(_titleBar);
    titleRow->setContentsMargins(8, 8, 12, 8);
    titleRow->setSpacing(4);
    titleRow->addWidget(_backButton);
    titleRow->addWidget(_titleLabel, 1);
    _actionsLayout = new QHBoxLayout();
    _actionsLayout->setSpacing(4);
    titleRow->addLayout(_actionsLayout);

    _stack = new QStackedWidget(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_titleBar);
    column->addWidget(_stack, 1);

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &Navigator::back);
    }
    _refreshTitleBar();
}

QCoro::Task<QVariant> Navigator::push(Screen* screen) {
    _add(screen);
    _refreshTitleBar();
    emit currentChanged();
    // A screen destroyed without leaving the stack (with the window) ends the push with no result.
    auto closing = signalOrDestruction(screen, &Screen::closed);
    const std::optional<QVariant> result = co_await closing;
    co_return result.value_or(QVariant());
}

void Navigator::replace(Screen* screen) {
    Screen* replaced = current();
    _add(screen);
    if (replaced != nullptr) {
        close(replaced);
    } else {
        _refreshTitleBar();
        emit currentChanged();
    }
}

void Navigator::close(Screen* screen, QVariant result) {
    if (!_screens.removeOne(screen)) {
        return;
    }
    _stack->removeWidget(screen);
    screen->hide();
    if (Screen* top = current()) {
        _stack->setCurrentWidget(top);
        _uncovered = top;
        _sinceUncovered.start();
        _swallowedPress = false;
        // Installed only while a guard may be needed; installing it again moves it to the front.
        qApp->installEventFilter(this);
    }
    _refreshTitleBar();
    emit currentChanged();
    // Whoever awaits the push resumes on the next turn of the event loop, before the deletion posted
    // after it.
    emit screen->closed(result);
    screen->deleteLater();
}

void Navigator::back() {
    if (canGoBack() && current()->mayGoBack()) {
        close(current());
    }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (_uncovered.isNull()) {
        return false;
    }
    // The guard ends with the interval, or as soon as another screen comes to the top.
    if (_sinceUncovered.elapsed() >= QApplication::doubleClickInterval() || current() != _uncovered) {
        _uncovered.clear();
        qApp->removeEventFilter(this);
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (_isInWindow(watched)) {
            _swallowedPress = _swallowedPress || event->type() == QEvent::MouseButtonPress;
            return true;
        }
        return false;
    case QEvent::ShortcutOverride:
        // Accepted here, the key is no shortcut (Escape would go back), and its key press is swallowed.
        if (_isInWindow(watched)) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // Only the release of a swallowed press: a press that got through must be let go.
        return std::exchange(_swallowedPress, false) && _isInWindow(watched);
    default:
        return false;
    }
}

bool Navigator::_isInWindow(QObject* receiver) const {
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    // The window holds the title bar and the uncovered screen. A dialog is a window of its own, opened
    // on purpose, and is left alone.
    return widget != nullptr && widget->window() == window();
}

Screen* Navigator::current() const {
    return _screens.isEmpty() ? nullptr : _screens.last();
}

void Navigator::_add(Screen* screen) {
    _screens.append(screen);
    _stack->addWidget(screen);
    _stack->setCurrentWidget(screen);
}

void Navigator::_refreshTitleBar() {
    disconnect(_titleConnection);
    // The old buttons may be the ones whose click led here, so they go only on the next turn.
    for (QToolButton* button : std::as_const(_actionButtons)) {
        button->hide();
        button->deleteLater();
    }
    _actionButtons.clear();

    Screen* top = current();
    const QString title = top != nullptr ? top->title() : QString();
    const QList<QAction*> actions = top != nullptr ? top->titleActions() : QList<QAction*>();
    for (QAction* action : actions) {
        auto* button = titleBarButton(_titleBar);
        button->setDefaultAction(action);
        button->setObjectName(action->objectName());
        _actionsLayout->addWidget(button);
        _actionButtons.append(button);
    }
    _titleLabel->setText(title);
    _backButton->setVisible(canGoBack());
    _titleLabel->setContentsMargins(canGoBack() ? 4 : 8, 0, 0, 0);
    _titleBar->setVisible(!title.isEmpty() || !actions.isEmpty() || canGoBack());
    if (top != nullptr) {
        _titleConnection = connect(top, &Screen::titleChanged, this, &Navigator::_refreshTitleBar);
    }
}
