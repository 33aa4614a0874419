#include "shell/screen.h"

#include <QAction>
#include <QEvent>
#include <QTimer>
#include <functional>
#include <utility>

namespace {

// A one-pixel, see-through widget kept on top of the screen's children: its first paint is the screen's
// first frame. The screen's own paint event would not do, since opaque children (a list's viewport)
// may cover the screen entirely, and then Qt never paints the screen itself.
class FirstFrameProbe : public QWidget {
public:
    FirstFrameProbe(std::function<void()> onPainted, QWidget* parent)
        : QWidget(parent)
        , _onPainted(std::move(onPainted)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (auto onPainted = std::exchange(_onPainted, nullptr)) {
            onPainted();
            deleteLater();
        }
    }

private:
    std::function<void()> _onPainted;
};

} // namespace

Screen::Screen(Shell shell, QWidget* parent)
    : QWidget(parent)
    , _shell(shell) {
    _firstFrameProbe = new FirstFrameProbe(
        [this] {
            _firstFrameProbe = nullptr;
            // After the frame: the probe is painted in the middle of it.
            QTimer::singleShot(0, this, [this] { firstFrameShown(); });
        },
        this);
}

void Screen::setTitle(const QString& title) {
    _title = title;
    emit titleChanged();
}

void Screen::addTitleAction(QAction* action) {
    action->setParent(this);
    _titleActions.append(action);
    emit titleChanged();
}

bool Screen::event(QEvent* event) {
    if (event->type() == QEvent::Show && _firstFrameProbe != nullptr) {
        _firstFrameProbe->raise();
    }
    return QWidget::event(event);
}
