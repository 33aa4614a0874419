/*
 * Keeps one label and one button as children of the host and restyles both for each message.
 * show() stores the action, sets colours and text, places the pair and restarts a one-shot timer;
 * a press of the button or the timeout hides them again. Event filters on the host and on the
 * kept-clear widgets lead back to _place() while a notice is up, so its position follows their
 * changes.
 */
#include "shell/notices.h"

#include "shell/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

constexpr int margin = 16;
constexpr int maximumWidth = 560;

} // namespace

Notices::Notices(QWidget* host)
    : QObject(host)
    , _host(host) {
    _label = new QLabel(host);
    _label->setObjectName(QStringLiteral("noticeLabel"));
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    // Clicks pass through the label to what lies under it. The button is the host's child and not
    // the label's, so it still receives its own.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _label->hide();

    _actionButton = new QPushButton(host);
    _actionButton->setObjectName(QStringLiteral("noticeActionButton"));
    _actionButton->setCursor(Qt::PointingHandCursor);
    _actionButton->hide();
    connect(_actionButton, &QPushButton::clicked, this, [this] {
        _label->hide();
        _actionButton->hide();
        // Taken first: the action may show a notice of its own, with an action of its own.
        const std::function<void()> action = std::exchange(_action, nullptr);
        if (action) {
            action();
        }
    });

    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(durationMs);
    connect(_timer, &QTimer::timeout, _label, &QLabel::hide);
    connect(_timer, &QTimer::timeout, _actionButton, &QPushButton::hide);

    host->installEventFilter(this);
}

void Notices::show(const QString& text, NoticeKind kind) {
    show(text, kind, QString(), nullptr);
}

void Notices::show(const QString& text, NoticeKind kind, const QString& actionText,
                   std::function<void()> action) {
    const theme::ColorScheme& c = theme::colors();
    QColor background = c.inverseSurface;
    QColor foreground = c.inverseOnSurface;
    if (kind == NoticeKind::success) {
        background = c.primary;
        foreground = c.onPrimary;
    } else if (kind == NoticeKind::failure) {
        background = c.error;
        foreground = c.onError;
    }
    _kind = kind;
    _action = std::move(action);
    // Both parts are needed: an action without a text, or a text without an action, gives a plain
    // notice with the button hidden.
    const bool withAction = _action && !actionText.isEmpty();
    _actionButton->setText(actionText);
    _actionButton->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; font-size: 14px;"
                       " font-weight: 700; padding: 6px 10px; }")
            .arg(foreground.name()));
    _actionButton->adjustSize();
    // Styled after the button, whose size hint sets the right padding. A button 90 wide gives 90 +
    // 24 = 114: 8 to its right, as _place() leaves, and 16 between it and the wrapped text.
    _label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 14px %3px 14px 16px;"
                       " font-size: 14px; }")
            .arg(background.name(), foreground.name())
            .arg(withAction ? _actionButton->sizeHint().width() + 24 : 16));
    _label->setText(text);
    _actionButton->setVisible(withAction);
    _place();
    _label->show();
    _label->raise();
    // Raised after the label, because the button lies inside the label's rectangle and would be
    // covered by it.
    _actionButton->raise();
    // Starting a running timer begins it anew, so a notice that replaces another gets its full
    // time: 8000 ms with an action, 4000 ms without.
    _timer->start(withAction ? 2 * durationMs : durationMs);
}

bool Notices::isShowing() const {
    // Reads the label's own hidden flag, so a notice counts as showing even while its window is
    // not visible.
    return !_label->isHidden();
}

QString Notices::text() const {
    return _label->text();
}

void Notices::keepClear(QWidget* widget) {
    _keptClear.append(widget);
    // Placed again whenever the widget comes, goes or moves while a notice is on show.
    widget->installEventFilter(this);
}

bool Notices::eventFilter(QObject* watched, QEvent* event) {
    if (!isShowing()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        _place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Notices::_place() {
    const int width = qMin(_host->width() - 2 * margin, maximumWidth);
    const int height = _label->heightForWidth(width);
    // In a host of 800 by 600 with a label 48 high, the width is min(768, 560) = 560, the left
    // edge 120 and the top 600 - 16 - 48 = 536.
    QRect area((_host->width() - width) / 2, _host->height() - margin - height, width, height);
    _keptClear.removeAll(nullptr);
    // From the lowest kept-clear widget up: each one the notice would cover lifts it above that widget.
    QList<QRect> kept;
    for (const QPointer<QWidget>& widget : std::as_const(_keptClear)) {
        // mapTo() needs the host as an ancestor, so a widget that now lives elsewhere is passed
        // over.
        if (widget->isVisible() && _host->isAncestorOf(widget)) {
            kept.append(QRect(widget->mapTo(_host, QPoint(0, 0)), widget->size()));
        }
    }
    // The order matters: a lift can push the notice into a higher widget, which must still be
    // ahead in the loop.
    std::sort(kept.begin(), kept.end(), [](const QRect& a, const QRect& b) { return a.top() > b.top(); });
    for (const QRect& widget : std::as_const(kept)) {
        if (area.intersects(widget)) {
            area.moveBottom(widget.top() - margin);
        }
    }
    // Never above the window's top: a window too small for both shows the notice over the action.
    if (area.top() < margin) {
        area.moveTop(margin);
    }
    _label->setGeometry(area);
    const QSize button = _actionButton->sizeHint();
    _actionButton->setGeometry(area.right() - 8 - button.width(), area.center().y() - button.height() / 2,
                               button.width(), button.height());
}
