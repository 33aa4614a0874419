#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/sale_summary.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>

// One stored sale as it was handed over: its time, payment, totals and lines, and for a sale that is not
// cancelled the button that cancels it. The screen never reads the store again; after a cancellation it
// closes instead of updating itself.
class MinimarketSaleDetailScreen : public Screen {
    Q_OBJECT

public:
    MinimarketSaleDetailScreen(Shell shell, Sale sale, QWidget* parent = nullptr);

private:
    QCoro::Task<> _cancelSale();

    Sale _sale;
};

// The detail screen of a listed sale, with its lines read from the store; none, after a notice of why,
// when the sale cannot be read.
MinimarketSaleDetailScreen* saleDetailScreen(Shell shell, const SaleSummary& sale);
