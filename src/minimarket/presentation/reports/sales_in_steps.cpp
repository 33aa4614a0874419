#include "minimarket/presentation/reports/sales_in_steps.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"

#include <QCoro/QCoroTimer>
#include <chrono>

namespace {

// A step leaves most of a frame to the window.
constexpr auto stepLength = std::chrono::milliseconds(12);

} // namespace

QCoro::Task<StepsOutcome> readSalesInSteps(MinimarketSalesController* model, SaleSummaryList sales,
                                           std::vector<std::uint32_t> positions,
                                           std::function<void(const Sale&)> each,
                                           std::function<void(double)> progress) {
    std::size_t done = 0;
    while (done < positions.size()) {
        const auto stepEnd = std::chrono::steady_clock::now() + stepLength;
        do {
            MinimarketSalesController::SaleDetail detail = model->saleDetail(sales[positions[done]]);
            if (detail.failure) {
                co_return StepsOutcome{detail.failure};
            }
            each(*detail.sale);
            ++done;
        } while (done < positions.size() && (done % 64 != 0 || std::chrono::steady_clock::now() < stepEnd));
        if (progress) {
            progress(static_cast<double>(done) / static_cast<double>(positions.size()));
        }
        if (done < positions.size()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
    }
    co_return StepsOutcome{};
}
