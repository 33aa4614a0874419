#pragma once

#include "minimarket/presentation/reports/best_sellers.h"
#include "minimarket/presentation/reports/report_range.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

class MinimarketProductController;
class MinimarketSalesController;

struct BestSellersOutcome {
    std::optional<BestSellers> bestSellers;
    std::exception_ptr failure; // why there are none
};

// The best sellers of the range: the sales model's sales brought up to date, the lines of those not
// cancelled read in steps between frames, against the catalogue as the product model holds it.
QCoro::Task<BestSellersOutcome> bestSellersOf(MinimarketSalesController* sales,
                                              MinimarketProductController* products, ReportRange range);
