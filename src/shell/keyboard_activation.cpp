#include "shell/keyboard_activation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

namespace {

bool isActivationKey(const QKeyEvent& key) {
    // Keypad Enter carries the keypad modifier; any other modifier makes it another shortcut.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier &&
           (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Space);
}

class KeyboardActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (!isActivationKey(key) || key.isAutoRepeat()) {
            return false;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            // Space is the button's own key: it presses on the key going down and clicks on it going up.
            if (key.key() == Qt::Key_Space || !button->hasFocus() || !button->isEnabled()) {
                return false;
            }
            // A button that only opens its menu opens it, as a press of the pointer would.
            auto* tool = qobject_cast<QToolButton*>(button);
            if (tool != nullptr && tool->menu() != nullptr &&
                tool->popupMode() == QToolButton::InstantPopup) {
                tool->showMenu();
            } else {
                button->click();
            }
            return true;
        }
        if (auto* list = qobject_cast<QAbstractItemView*>(watched)) {
            // While a row is edited its editor has the focus, not the list.
            if (key.key() != Qt::Key_Space || !list->hasFocus() || !list->currentIndex().isValid()) {
                return false;
            }
            emit list->activated(list->currentIndex());
            return true;
        }
        return false;
    }
};

} // namespace

void installKeyboardActivation() {
    static KeyboardActivation* installed = nullptr;
    if (installed != nullptr) {
        return;
    }
    installed = new KeyboardActivation(qApp);
    qApp->installEventFilter(installed);
}
