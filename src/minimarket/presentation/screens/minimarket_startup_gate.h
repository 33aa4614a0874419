#pragma once

#include "shell/screen.h"

// The first screen: the main menu when the shop has been onboarded, the onboarding otherwise (also when
// the store cannot tell). It asks the store each time a gate is made and takes the title of what it shows.
class MinimarketStartupGate : public Screen {
    Q_OBJECT

public:
    explicit MinimarketStartupGate(Shell shell, QWidget* parent = nullptr);

    QString title() const override;
    QList<QAction*> titleActions() const override;

    Screen* content() const { return _content; }

private:
    Screen* _content;
};
