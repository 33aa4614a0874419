#pragma once

#include "shell/shell.h"

#include <QSize>
#include <QWidget>
#include <optional>

class Navigator;
class Notices;
class Registry;

// The program's one window: the themed shell holding the stack of screens and the notices, with the
// startup gate as its first screen. The registry must outlive the window.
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

private:
    Navigator* _navigator;
    Notices* _notices;
    std::optional<Shell> _shell; // set once the navigator and the notices exist
};
