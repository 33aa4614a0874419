#include "screens/components/dialog_frame.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the dialog, as it is shown, the height its wrapped texts need at its width. Its first size is
// worked out before the theme's fonts reach its labels, and a long text would be cut off.
class FitsWrappedText : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QDialog*>(watched);
            if (dialog->hasHeightForWidth()) {
                const int needed = dialog->heightForWidth(dialog->width());
                if (needed > dialog->height()) {
                    dialog->resize(dialog->width(), needed);
                }
            }
        }
        return false;
    }
};

} // namespace

DialogFrame::DialogFrame(QDialog* dialog, const QString& title)
    : _dialog(dialog) {
    dialog->installEventFilter(new FitsWrappedText(dialog));
    dialog->setWindowTitle(title);

    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitleLabel"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    theme::setTextStyle(heading, theme::TextStyle::title);

    _body = new QVBoxLayout();
    _body->setContentsMargins(0, 0, 0, 0);
    _actions = new QHBoxLayout();
    _actions->setSpacing(8);
    _actions->addStretch(1);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addLayout(_body, 1);
    layout->addLayout(_actions);
}

QPushButton* DialogFrame::addAction(const QString& text, const char* objectName, theme::ButtonRole role) {
    auto* button = new QPushButton(text, _dialog);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    theme::setButtonRole(button, role);
    _actions->addWidget(button);
    return button;
}
