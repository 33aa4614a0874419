#pragma once

#include "shell/shell.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAction;

// One screen of the window's stack. The navigator shows its title and title actions in the title bar
// (an empty title, no actions and nothing to go back to hide the bar).
class Screen : public QWidget {
    Q_OBJECT

public:
    explicit Screen(Shell shell, QWidget* parent = nullptr);

    virtual QString title() const { return _title; }
    // Buttons at the right of the title bar, one per action, drawn with the action's icon and named
    // after the action's objectName.
    virtual QList<QAction*> titleActions() const { return _titleActions; }

    // Asked when the person goes back from this screen (Escape, Alt+Left, the back button): whether the
    // navigator may close it now. A screen holding typed input that would be lost asks first, answers
    // false, and closes itself once the person agreed.
    virtual bool mayGoBack() { return true; }

    const Shell& shell() const { return _shell; }
    Registry& registry() const { return _shell.registry; }
    Navigator& navigator() const { return _shell.navigator; }
    Notices& notices() const { return _shell.notices; }

signals:
    void titleChanged();
    // Emitted by the navigator once, when the screen leaves the stack, with its result.
    void closed(const QVariant& result);

protected:
    void setTitle(const QString& title);
    void addTitleAction(QAction* action);

    // Called once, on the turn of the event loop after the screen's first frame was drawn. Screens
    // that show a model's lists ask it to reload here, so the first frame never waits for a load.
    virtual void firstFrameShown() {}

    bool event(QEvent* event) override;

private:
    Shell _shell;
    QString _title;
    QList<QAction*> _titleActions;
    QWidget* _firstFrameProbe = nullptr;
};

// How a menu names the screen that one of its entries opens: &makeScreen<SettingsPage>.
using ScreenFactory = Screen* (*)(Shell);
template <typename S> Screen* makeScreen(Shell shell) {
    return new S(shell);
}
