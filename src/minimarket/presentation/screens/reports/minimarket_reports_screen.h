#pragma once

#include "shell/screen.h"

// The reports hub: one card for the daily report and one for the monthly report.
class MinimarketReportsScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketReportsScreen(Shell shell, QWidget* parent = nullptr);
};
