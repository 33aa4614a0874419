#pragma once

#include "shell/screen.h"

// The settings menu: one entry per settings page.
class SettingsPage : public Screen {
    Q_OBJECT

public:
    explicit SettingsPage(Shell shell, QWidget* parent = nullptr);
};
