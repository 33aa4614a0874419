#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

enum class NoticeKind { neutral, success, failure };

// One transient message at the bottom of a window, shown for about four seconds. A new notice takes
// the place of the one on show. It floats above a screen's main action instead of covering it.
class Notices : public QObject {
    Q_OBJECT

public:
    static constexpr int durationMs = 4000;

    // The notices float over the host widget's bottom edge.
    explicit Notices(QWidget* host);

    void show(const QString& text, NoticeKind kind = NoticeKind::neutral);
    // A notice with one button at its right end ("Reintentar", "Imprimir"); a press hides the notice
    // and runs the action. It stays twice as long, to leave time for the press.
    void show(const QString& text, NoticeKind kind, const QString& actionText, std::function<void()> action);

    // A notice never covers the widget (a screen's main action, such as its charge or save button):
    // while the widget is shown where a notice would stand, the notice stands above it.
    void keepClear(QWidget* widget);

    bool isShowing() const;
    QString text() const;
    NoticeKind kind() const { return _kind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();

    QWidget* _host;
    QList<QPointer<QWidget>> _keptClear;
    QLabel* _label;
    QPushButton* _actionButton;
    std::function<void()> _action;
    QTimer* _timer;
    NoticeKind _kind = NoticeKind::neutral;
};
