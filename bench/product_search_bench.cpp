// Typing in the inventory's search field over a catalogue of 20 000 products. Each iteration is one
// keystroke; the texts cycle through "leche" typed letter by letter and erased again, so the empty query
// (every product passes) and one-letter queries (most pass) are among them.
//
// Filter/20000: ProductListModel::setQuery, the filter alone, beside the bare scan it cannot avoid (the
// same search keys searched for the same query, in a plain loop); the counters give the bare time
// and the ratio model/bare.
// Keystroke/20000: the real inventory screen in an offscreen window: the text goes into the search
// field, the model filters, the list view lays its rows out and repaints its viewport.

#include "app/brenlovan_app.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/formatters/product_search.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "support/bench_main.h"
#include "support/demo_registry.h"
#include "support/timing.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int catalogueSize = 20000;

const std::vector<QString>& keystrokes() {
    static const std::vector<QString> texts{"", "l", "le", "lec", "lech", "leche", "lech", "lec", "le", "l"};
    return texts;
}

// The demo store, made once per run.
struct DemoShop : DemoRegistry {
    DemoShop()
        : DemoRegistry(catalogueSize, 0)
        , products(store().products()->listActive()) {}

    ProductList products;
};

DemoShop& demoShop() {
    static DemoShop shop;
    return shop;
}

void Filter(benchmark::State& state) {
    const ProductList& products = demoShop().products;
    ProductListModel model;
    model.setProducts(products);
    std::vector<QString> texts;
    for (const Product& product : products) {
        QString text = productSearchKey(product.name());
        if (product.code()) {
            text += QLatin1Char('\n') + productSearchKey(product.code()->value());
        }
        texts.push_back(std::move(text));
    }
    std::vector<int> passing;
    passing.reserve(texts.size());

    double bareSeconds = 0;
    double modelSeconds = 0;
    std::size_t keystroke = 0;
    for (auto _ : state) {
        const QString& typed = keystrokes()[keystroke++ % keystrokes().size()];
        const auto start = SteadyClock::now();
        model.setQuery(typed);
        const auto filtered = SteadyClock::now();
        const QString query = normalizedProductQuery(typed);
        passing.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (query.isEmpty() || texts[i].contains(query)) {
                passing.push_back(static_cast<int>(i));
            }
        }
        benchmark::DoNotOptimize(passing.data());
        const auto bare = SteadyClock::now();
        if (static_cast<std::size_t>(model.rowCount()) != passing.size()) {
            state.SkipWithError("the model and the bare scan disagree");
            break;
        }
        modelSeconds += secondsBetween(start, filtered);
        bareSeconds += secondsBetween(filtered, bare);
        state.SetIterationTime(secondsBetween(start, filtered));
    }
    state.counters["bare_ms"] =
        benchmark::Counter(bareSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.counters["model/bare"] = bareSeconds > 0 ? modelSeconds / bareSeconds : 0;
}
BENCHMARK(Filter)->Name("Filter/20000")->UseManualTime()->Unit(benchmark::kMillisecond);

void Keystroke(benchmark::State& state) {
    DemoShop& shop = demoShop();
    BrenlovanApp window(*shop.registry);
    window.resize(1000, 700);
    window.show();
    auto* screen = new MinimarketProductListScreen(window.shell());
    window.navigator().push(screen);
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("searchField"));
    auto* list = screen->findChild<QListView*>(QStringLiteral("productList"));
    if (search == nullptr || list == nullptr || !list->isVisible()) {
        state.SkipWithError("the inventory screen shows no list");
        return;
    }

    double worstSeconds = 0;
    std::size_t keystroke = 0;
    for (auto _ : state) {
        const QString& typed = keystrokes()[keystroke++ % keystrokes().size()];
        const auto start = SteadyClock::now();
        search->setText(typed);
        // The view lays its rows out on a zero timer; then the viewport is painted at once.
        QApplication::processEvents();
        list->viewport()->repaint();
        const double seconds = secondsBetween(start, SteadyClock::now());
        worstSeconds = std::max(worstSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worstSeconds * 1e3;
}
BENCHMARK(Keystroke)->Name("Keystroke/20000")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runWidgetBenchmarks(argc, argv);
}
