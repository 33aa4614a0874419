#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

enum class NoticeKind { neutral, success, failure };

// One transient message at the bottom of a window, shown for about four seconds. A new notice takes
// the place of the one on show.
class Notices : public QObject {
    Q_OBJECT

public:
    static constexpr int durationMs = 4000;

    // The notices float over the host widget's bottom edge.
    explicit Notices(QWidget* host);

    void show(const QString& text, NoticeKind kind = NoticeKind::neutral);

    bool isShowing() const;
    QString text() const;
    NoticeKind kind() const { return _kind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();

    QWidget* _host;
    QLabel* _label;
    QTimer* _timer;
    NoticeKind _kind = NoticeKind::neutral;
};
