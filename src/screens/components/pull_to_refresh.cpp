/*
 * Turns wheel and mouse events of the watched widget into calls of a refresh callback. A left
 * press at the top records where a drag starts, moves are measured against that point, and a
 * release forgets it.
 */
#include "screens/components/pull_to_refresh.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <utility>

namespace {

// How far the mouse must be dragged down past the top before the list refreshes.
constexpr int pullDistance = 64;

} // namespace

PullToRefresh::PullToRefresh(QWidget* target, QScrollBar* bar, std::function<void()> refresh)
    : QObject(target)
    , _bar(bar)
    , _refresh(std::move(refresh)) {
    target->installEventFilter(this);
}

bool PullToRefresh::_atTop() const {
    // A widget with no scroll bar counts as permanently at its top.
    return _bar == nullptr || _bar->value() == _bar->minimum();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel:
        if (static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 && _atTop()) {
            _refresh();
            // Consumes the event, so the list does not also handle it.
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && _atTop()) {
            _dragFrom = static_cast<QMouseEvent*>(event)->position().toPoint();
        }
        break;
    case QEvent::MouseMove:
        if (_dragFrom && static_cast<QMouseEvent*>(event)->position().y() - _dragFrom->y() >= pullDistance) {
            // Cleared before the callback, so one drag refreshes once however far it goes on.
            // Pressed at y = 10, it fires at y = 74.
            _dragFrom.reset();
            _refresh();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        _dragFrom.reset();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
