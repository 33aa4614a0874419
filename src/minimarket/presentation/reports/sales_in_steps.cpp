#include "minimarket/presentation/reports/sales_in_steps.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"

#include <QCoro/QCoroTimer>
#include <algorithm>
#include <chrono>

namespace {

// A step leaves most of a frame to the window.
constexpr auto stepLength = std::chrono::milliseconds(12);
// Sales read together: enough for the store to read their rows by a few scans, few enough to take well
// under a step.
constexpr std::size_t salesPerRead = 256;
// However fast the reads, a step ends after this many, so that the window's turn never waits on the
// machine's speed.
constexpr int readsPerStep = 8;

} // namespace

QCoro::Task<StepsOutcome> readSalesInSteps(MinimarketSalesController* model, SaleSummaryList sales,
                                           std::vector<std::uint32_t> positions,
                                           std::function<void(const Sale&)> each,
                                           std::function<void(double)> progress,
                                           std::function<bool()> mayGoOn) {
    std::size_t done = 0;
    while (done < positions.size()) {
        const auto stepEnd = std::chrono::steady_clock::now() + stepLength;
        int reads = 0;
        do {
            const std::size_t end = std::min(positions.size(), done + salesPerRead);
            std::vector<SaleSummary> summaries;
            summaries.reserve(end - done);
            for (std::size_t i = done; i < end; ++i) {
                summaries.push_back(sales[positions[i]]);
            }
            MinimarketSalesController::SaleDetails read = model->saleDetails(summaries);
            if (read.failure) {
                co_return StepsOutcome{read.failure};
            }
            for (const Sale& sale : read.sales) {
                each(sale);
            }
            done = end;
        } while (done < positions.size() && ++reads < readsPerStep &&
                 std::chrono::steady_clock::now() < stepEnd);
        if (progress) {
            progress(static_cast<double>(done) / static_cast<double>(positions.size()));
        }
        if (done < positions.size()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            while (mayGoOn && !mayGoOn()) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            }
        }
    }
    co_return StepsOutcome{};
}
