#include "shell/icon_button_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

namespace {

// The name given from the tool tip, kept on the button so that a later tool tip replaces it while a
// name set on purpose stays.
const char* const namedFromToolTip = "accessibleNameFromToolTip";

class IconButtonNames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish && event->type() != QEvent::ToolTipChange) {
            return false;
        }
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button == nullptr || !button->text().isEmpty()) {
            return false;
        }
        const QString given = button->property(namedFromToolTip).toString();
        if (!button->accessibleName().isEmpty() && button->accessibleName() != given) {
            return false;
        }
        button->setAccessibleName(button->toolTip());
        button->setProperty(namedFromToolTip, button->toolTip());
        return false;
    }
};

} // namespace

void installIconButtonNames() {
    static IconButtonNames* installed = nullptr;
    if (installed != nullptr) {
        return;
    }
    installed = new IconButtonNames(qApp);
    qApp->installEventFilter(installed);
}
