// The daily and monthly reports over the sales model's list of 100 000 and 1 000 000 demo sales (three and
// ten years, about one in a hundred cancelled, 20 000 products), in Santiago's time zone with its clock
// changes. The budget for a report list is 100 ms with a million sales, the grouping included.
//
// GroupByDay, GroupByMonth: groupSales over the model's sales (local day or month of every sale, the
// groups and their figures). Every iteration also times, on the same list, the floor that any grouping
// cannot avoid: one pass that reads each sale's time, cancellation and totals and sums them by UTC day.
// DailyListRebuild: the daily report screen, open in the program's window (offscreen), following the
// sales model after a sale made meanwhile: the sale, the new groups and the next frame painted.
//
// Counters: ms, the mean in milliseconds; budget_share, that over 100 ms; floor_ms and ratio (GroupBy*
// only), the bare pass and the grouping over it; groups, the rows of the list.

#include "app/brenlovan_app.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/reports/sales_report.h"
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "support/bench_main.h"
#include "support/demo_registry.h"
#include "support/timing.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int demoProducts = 20000;
constexpr double budgetMs = 100.0;

// A registry over a demo store of that many sales, with the sales model loaded; the window is made
// when a benchmark first needs it.
struct Shop : DemoRegistry {
    explicit Shop(int sales)
        : DemoRegistry(demoProducts, sales) {
        QCoro::waitFor(model().loadSales());
        if (model().sales().size() != static_cast<std::size_t>(sales)) {
            throw std::runtime_error("The sales model did not load the demo sales");
        }
    }

    ~Shop() { window.reset(); }

    MinimarketSalesController& model() { return registry->get<MinimarketSalesController>(); }

    BrenlovanApp& shownWindow() {
        if (!window) {
            window = std::make_unique<BrenlovanApp>(*registry);
            window->resize(1000, 760);
            window->show();
        }
        return *window;
    }

    std::unique_ptr<BrenlovanApp> window;
};

// Made on first use and destroyed before the application object, which their widgets need.
std::map<int, std::unique_ptr<Shop>> shops;

Shop& shopWith(int sales) {
    auto& shop = shops[sales];
    if (!shop) {
        shop = std::make_unique<Shop>(sales);
    }
    return *shop;
}

// The least that grouping has to do: read every sale once and add it to a bucket.
std::int64_t barePass(const SaleSummaryList& sales) {
    std::int64_t checksum = 0;
    std::int64_t lastDay = -1;
    std::int64_t dayTotal = 0;
    for (std::size_t i = 0; i < sales.size(); ++i) {
        const SaleSummary& sale = sales[i];
        if (sale.cancelled) {
            continue;
        }
        const auto day = std::chrono::floor<std::chrono::days>(sale.occurredAt).time_since_epoch().count();
        if (day != lastDay) {
            checksum += dayTotal;
            dayTotal = 0;
            lastDay = day;
        }
        dayTotal +=
            (sale.hasCashTotal ? sale.cashTotalPesos : sale.grossTotalPesos) + sale.cashRoundingDeltaPesos;
    }
    return checksum + dayTotal;
}

void groupBy(benchmark::State& state, ReportPeriod period) {
    Shop& shop = shopWith(static_cast<int>(state.range(0)));
    const SaleSummaryList& sales = shop.model().sales();
    double groupingSeconds = 0;
    double floorSeconds = 0;
    std::size_t groups = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const std::vector<ReportGroup> built = groupSales(sales, period);
        const auto grouped = SteadyClock::now();
        benchmark::DoNotOptimize(barePass(sales));
        const auto floored = SteadyClock::now();
        groups = built.size();
        groupingSeconds += secondsBetween(start, grouped);
        floorSeconds += secondsBetween(grouped, floored);
        state.SetIterationTime(secondsBetween(start, grouped));
    }
    const double perIteration = 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms"] = groupingSeconds * perIteration;
    state.counters["budget_share"] = groupingSeconds * perIteration / budgetMs;
    state.counters["floor_ms"] = floorSeconds * perIteration;
    state.counters["ratio"] = groupingSeconds / floorSeconds;
    state.counters["groups"] = static_cast<double>(groups);
}

void GroupByDay(benchmark::State& state) {
    groupBy(state, ReportPeriod::day);
}

void GroupByMonth(benchmark::State& state) {
    groupBy(state, ReportPeriod::month);
}

void DailyListRebuild(benchmark::State& state) {
    Shop& shop = shopWith(static_cast<int>(state.range(0)));
    BrenlovanApp& window = shop.shownWindow();
    Navigator& navigator = window.navigator();
    while (navigator.canGoBack()) {
        navigator.back();
    }
    navigator.push(new MinimarketDailyReportsScreen(window.shell()));
    // The first frame, and the load of the sales that follows it.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        window.repaint();
    }
    double seconds = 0;
    for (auto _ : state) {
        shop.model().addCustomLine(QStringLiteral("Varios"), 1000);
        const auto start = SteadyClock::now();
        if (!QCoro::waitFor(shop.model().finalize(PaymentMethod::card))) {
            state.SkipWithError("the sale was refused");
            break;
        }
        nextFrame(window);
        const double iteration = secondsBetween(start, SteadyClock::now());
        seconds += iteration;
        state.SetIterationTime(iteration);
    }
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["budget_share"] = ms / budgetMs;
}

BENCHMARK(GroupByDay)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GroupByMonth)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DailyListRebuild)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Local days in a zone with clock changes, as the shop has them.
    setenv("TZ", "America/Santiago", 1);
    return runWidgetBenchmarks(argc, argv, [] { shops.clear(); });
}
