#pragma once

#include "minimarket/presentation/screens/reports/report_list_screen.h"

// The takings of each local month with sales, latest first; a month opens its figures.
class MinimarketMonthlyReportsScreen : public ReportListScreen {
    Q_OBJECT

public:
    explicit MinimarketMonthlyReportsScreen(Shell shell, QWidget* parent = nullptr);

protected:
    Screen* detailScreen(QDate key) override;
};
