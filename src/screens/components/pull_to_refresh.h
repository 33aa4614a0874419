#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QScrollBar;
class QWidget;

// Refreshes a list that is scrolled on past its top: the wheel turned up, or the mouse dragged down,
// while the list already shows its top. It watches the widget that receives those events (a scroll
// area's viewport, or a plain widget that does not scroll) and lives as long as that widget.
class PullToRefresh : public QObject {
public:
    // `bar` is the list's vertical scroll bar, or null when the widget does not scroll.
    PullToRefresh(QWidget* target, QScrollBar* bar, std::function<void()> refresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _atTop() const;

    QScrollBar* _bar;
    std::function<void()> _refresh;
    std::optional<QPoint> _dragFrom;
};
