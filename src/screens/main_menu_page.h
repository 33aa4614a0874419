#pragma once

#include "shell/screen.h"

class QPushButton;

// The home dashboard: the till's state and seven cards leading to the working screens, three to a row in a
// window wider than 600 pixels and two otherwise. The bell of the title bar does what the "Por reponer" card
// does. Above the cards, a notice says when the shop's store has had no good copy for a week (or none at
// all once there are sales) and opens "Respaldo de la tienda".
class MainMenuPage : public Screen {
    Q_OBJECT

public:
    explicit MainMenuPage(Shell shell, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _showBackupNotice();
    // Opens the screen of the card with that title, when it has one, and says so in a notice.
    void _navigateTo(const QString& title);

    QPushButton* _backupNotice;
};
