#pragma once

#include "shell/shell.h"

#include <QCoro/QCoroTask>
#include <QSize>
#include <QWidget>
#include <optional>

class Navigator;
class Notices;
class Registry;

// The program's one window: the themed shell holding the stack of screens and the notices, with the
// startup gate as its first screen. The registry must outlive the window.
//
// Closing the window by hand (the title bar, Alt+F4) while the counter's cart holds lines asks first, as
// the sale would be lost. A close that comes with the program's quitting (SIGTERM, the desktop session
// ending) is not asked about: it must never be held up by a dialog nobody may be there to answer.
class BrenlovanApp : public QWidget {
    Q_OBJECT

public:
    // The smallest window at which every screen is whole and readable: the main menu's two columns of
    // cards, the counter with its products above its cart, the longest report titles.
    static constexpr QSize minimumWindowSize{460, 660};

    explicit BrenlovanApp(Registry& registry, QWidget* parent = nullptr);

    Navigator& navigator() const { return *_navigator; }
    Notices& notices() const { return *_notices; }
    Shell shell() const { return *_shell; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _confirmDiscardingTheSale();

    Registry& _registry;
    bool _quitting = false;
    bool _discardConfirmed = false;
    bool _asking = false;
    Navigator* _navigator;
    Notices* _notices;
    std::optional<Shell> _shell; // set once the navigator and the notices exist
};
