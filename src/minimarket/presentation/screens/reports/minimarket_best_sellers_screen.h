#pragma once

#include "minimarket/presentation/reports/report_range.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>

class BestSellersModel;
class QLabel;
class QTabWidget;
class UnsoldProductsModel;

// The products that sold most in a day, a month or a range of days, by amount and by quantity, with
// their share of the period's gross sales, and the products with stock that did not sell ("Sin
// ventas"). The period is changed with "Cambiar período".
class MinimarketBestSellersScreen : public Screen {
    Q_OBJECT

public:
    MinimarketBestSellersScreen(Shell shell, ReportRange range, QWidget* parent = nullptr);

    // Ends once the lists show the current period (for tests and benchmarks).
    QCoro::Task<> refreshed();

protected:
    void firstFrameShown() override;

private:
    QCoro::Task<> _load();
    QCoro::Task<> _changePeriod();

    ReportRange _range;
    QLabel* _periodLabel;
    QLabel* _statusLabel;
    QTabWidget* _tabs;
    BestSellersModel* _byAmount;
    BestSellersModel* _byQuantity;
    UnsoldProductsModel* _unsold;
    int _loads = 0; // a load that a newer one overtook drops its outcome
};
