// The counter's response to a tap: a product goes into the cart and the next frame is drawn, with the
// cart already holding 10, 50 or 200 lines. The screen runs in the program's real window on the
// offscreen platform, over a demo catalogue of 80 products. Each iteration adds the product through the
// sales model (which refreshes the screen) and then runs the event loop until the next frame was painted,
// as after a real tap: the posted layout requests, then the window's update request, which paints what
// changed. The budget is one frame at 60 Hz: 16 ms with 50 lines.
//
// AddToExistingLine: a standard product already in the cart (its line's quantity and subtotal, and the
// totals, change). AddNewLine: a weighing, which makes a new line (taken out again outside the timing,
// so its row widget is reused). AddNewLineOnFreshScreen: the same on a screen just opened over the full
// cart, where the new line needs a new row widget.
//
// Counters: ms, the mean per tap in milliseconds; budget_share, that over 16 ms; update_ms and frame_ms,
// its two parts; full_repaint_ms, a repaint of the whole window after the tap (not in ms), the upper
// bound of the paint.

#include "app/brenlovan_app.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "support/bench_main.h"
#include "support/demo_registry.h"
#include "support/timing.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int demoProducts = 80;
constexpr double frameBudgetMs = 16.0;

// The program's window showing the counter over a demo store, made once per run.
struct Counter : DemoRegistry {
    Counter()
        : DemoRegistry(demoProducts, 0) {
        QCoro::waitFor(registry->get<MinimarketProductController>().load());
        for (const Product& product : registry->get<MinimarketProductController>().products()) {
            (product.type() == ProductType::weighed ? weighed : standard).push_back(product);
        }
        window = std::make_unique<BrenlovanApp>(*registry);
        window->resize(1100, 760);
        window->show();
        openScreen();
    }

    ~Counter() { window.reset(); }

    MinimarketSalesController& sales() { return registry->get<MinimarketSalesController>(); }

    // A fresh sale screen in place of the one shown, drawn once.
    void openScreen() {
        Navigator& navigator = window->navigator();
        if (navigator.canGoBack()) {
            navigator.back();
        }
        navigator.push(new MinimarketSaleScreen(window->shell()));
        settle();
    }

    // A cart of exactly that many lines: standard products once each, then weighings.
    void fillCart(int lines) {
        sales().clearCart();
        for (int i = 0; i < lines; ++i) {
            const auto index = static_cast<std::size_t>(i);
            if (index < standard.size()) {
                sales().addProduct(standard[index], 1);
            } else {
                sales().addProduct(weighed[index % weighed.size()], 250 + i);
            }
        }
        settle();
    }

    void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        window->repaint();
    }

    std::unique_ptr<BrenlovanApp> window;
    std::vector<Product> standard;
    std::vector<Product> weighed;
};

// Made on first use and destroyed before the application object, which its widgets need.
std::unique_ptr<Counter> instance;

Counter& counter() {
    if (!instance) {
        instance = std::make_unique<Counter>();
    }
    return *instance;
}

class TapTimes {
public:
    template <typename Add> void measure(benchmark::State& state, QWidget& window, Add add) {
        const auto start = SteadyClock::now();
        add();
        const auto updated = SteadyClock::now();
        nextFrame(window);
        const auto drawn = SteadyClock::now();
        _update += secondsBetween(start, updated);
        _frame += secondsBetween(updated, drawn);
        state.SetIterationTime(secondsBetween(start, drawn));
        window.repaint();
        _fullRepaint += secondsBetween(drawn, SteadyClock::now());
    }

    void report(benchmark::State& state) const {
        const double perTap = 1000.0 / static_cast<double>(state.iterations());
        const double ms = (_update + _frame) * perTap;
        state.counters["ms"] = ms;
        state.counters["budget_share"] = ms / frameBudgetMs;
        state.counters["update_ms"] = _update * perTap;
        state.counters["frame_ms"] = _frame * perTap;
        state.counters["full_repaint_ms"] = _fullRepaint * perTap;
    }

private:
    double _update = 0;
    double _frame = 0;
    double _fullRepaint = 0;
};

void AddToExistingLine(benchmark::State& state) {
    Counter& c = counter();
    c.fillCart(static_cast<int>(state.range(0)));
    const Product& product = c.standard.front();
    TapTimes times;
    for (auto _ : state) {
        times.measure(state, *c.window, [&] { c.sales().addProduct(product, 1); });
    }
    times.report(state);
}

void AddNewLine(benchmark::State& state) {
    Counter& c = counter();
    c.fillCart(static_cast<int>(state.range(0)));
    const Product& product = c.weighed.front();
    TapTimes times;
    for (auto _ : state) {
        times.measure(state, *c.window, [&] { c.sales().addProduct(product, 500); });
        c.sales().removeProductLine(*c.sales().productLines().back());
        c.settle();
    }
    times.report(state);
}

void AddNewLineOnFreshScreen(benchmark::State& state) {
    Counter& c = counter();
    c.fillCart(static_cast<int>(state.range(0)));
    const Product& product = c.weighed.front();
    TapTimes times;
    for (auto _ : state) {
        c.openScreen();
        times.measure(state, *c.window, [&] { c.sales().addProduct(product, 500); });
        c.sales().removeProductLine(*c.sales().productLines().back());
    }
    times.report(state);
    c.openScreen();
}

BENCHMARK(AddToExistingLine)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AddNewLine)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AddNewLineOnFreshScreen)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv, [] { instance.reset(); });
}
