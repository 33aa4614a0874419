#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/sale_summary_list.h"

#include <QCoro/QCoroTask>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class MinimarketSalesController;

// How a read in steps ended: the failure that stopped it, or null.
struct StepsOutcome {
    std::exception_ptr failure;
};

// Reads the sales at the positions with their lines, in that order, as the sale detail reads them (at
// the rows the kept list says, else by a search), a few hundred together so that the store reads their
// rows by range scans, and hands each to `each`. It works in steps of a few
// milliseconds and lets the event loop run between them, so that a year of sales leaves the window
// responsive; `progress` hears the share done (0..1) after each step. While `mayGoOn`, when given, says
// no, the next step waits (a consumer of the sales that has fallen behind). Stops at the first failure (a
// sale no longer in the store, for one). `sales` and `positions` are copies: the list of the model may
// move on meanwhile.
QCoro::Task<StepsOutcome> readSalesInSteps(MinimarketSalesController* model, SaleSummaryList sales,
                                           std::vector<std::uint32_t> positions,
                                           std::function<void(const Sale&)> each,
                                           std::function<void(double)> progress,
                                           std::function<bool()> mayGoOn = {});
