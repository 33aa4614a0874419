#pragma once

#include "shell/screen.h"

// The home dashboard: the till's state and seven cards leading to the working screens, three to a row in a
// window wider than 600 pixels and two otherwise. The bell of the title bar does what the "Por reponer" card
// does.
class MainMenuPage : public Screen {
    Q_OBJECT

public:
    explicit MainMenuPage(Shell shell, QWidget* parent = nullptr);

private:
    // Opens the screen of the card with that title, when it has one, and says so in a notice.
    void _navigateTo(const QString& title);
};
