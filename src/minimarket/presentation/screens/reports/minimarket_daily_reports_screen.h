#pragma once

#include "minimarket/presentation/screens/reports/report_list_screen.h"

// The takings of each local day with sales, latest first; a day opens its figures and its sales.
class MinimarketDailyReportsScreen : public ReportListScreen {
    Q_OBJECT

public:
    explicit MinimarketDailyReportsScreen(Shell shell, QWidget* parent = nullptr);

protected:
    Screen* detailScreen(QDate key) override;
};
