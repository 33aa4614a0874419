/*
 * Builds the best sellers of a range in one coroutine: the products are loaded first, then the
 * sales, then the lines of the sales that count are read in steps into a tally. A stage that fails
 * ends the job with no result and that stage's exception. Both controllers are plain pointers used
 * again after a co_await, so they must outlive the task.
 */
#include "minimarket/presentation/reports/best_sellers_job.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/reports/sales_in_steps.h"

#include <memory>

QCoro::Task<BestSellersOutcome> bestSellersOf(MinimarketSalesController* sales,
                                              MinimarketProductController* products, ReportRange range) {
    co_await products->load();
    if (products->loadFailed()) {
        co_return BestSellersOutcome{std::nullopt, products->failure()};
    }
    co_await sales->loadSales();
    if (sales->errorMessage()) {
        co_return BestSellersOutcome{std::nullopt, sales->failure()};
    }
    // Kept by value: the positions below index this very list, whatever the model's list becomes
    // while the job is suspended.
    const SaleSummaryList list = sales->sales();
    std::vector<std::uint32_t> counted;
    for (const std::uint32_t position : salesInRange(list, range)) {
        if (!list[position].cancelled) {
            counted.push_back(position);
        }
    }
    // Shared with the callback, so the tally lives as long as either holds it.
    auto tally = std::make_shared<BestSellerTally>();
    // The call is made apart from its co_await: GCC 12 may destroy the temporaries of a co_await
    // expression twice, and these own memory.
    QCoro::Task<StepsOutcome> reading = readSalesInSteps(sales, list, std::move(counted),
                                                         [tally](const Sale& sale) { tally->add(sale); }, {});
    const StepsOutcome read = co_await std::move(reading);
    if (read.failure) {
        co_return BestSellersOutcome{std::nullopt, read.failure};
    }
    BestSellersOutcome outcome{tally->result(products->products()), nullptr};
    co_return outcome;
}
