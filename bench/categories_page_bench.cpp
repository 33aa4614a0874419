// The categories page over 10 000 categories of the older store, in an offscreen window.
//
// Open/10000: the page pushed onto the window until its first frame shows the list (the stream delivers
// the cached list on the turn after the page subscribed).
// Keystroke/10000: one key typed into the search field, to the next frame: the filter runs over the
// lower-cased names, the list view lays its rows out and the window repaints. The texts cycle through
// "novela" typed letter by letter and erased again, so the empty query (every category passes) and
// one-letter queries (most pass) are among them. The frame budget is 16 ms; worst_ms gives the slowest.

#include "app/brenlovan_app.h"
#include "controllers/category_controller.h"
#include "screens/settings/categories_page.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "support/bench_main.h"
#include "support/demo_registry.h"
#include "support/local_inventory_demo.h"
#include "support/timing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int demoCategories = 10000;

// The program's registry over a demo shop, its older store holding the categories, and its window.
struct DemoWindow {
    DemoWindow()
        : demo(0, 0) {
        fillLocalInventory(demo.folder.path(), demoCategories, 0);
        window = std::make_unique<BrenlovanApp>(*demo.registry);
        window->resize(1000, 700);
        window->show();
        // The data service and the model are made and read the file before anything is timed.
        demo.registry->get<CategoryController>();
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
        }
    }

    DemoRegistry demo;
    std::unique_ptr<BrenlovanApp> window;
};

std::unique_ptr<DemoWindow>& demoWindow() {
    static std::unique_ptr<DemoWindow> window = std::make_unique<DemoWindow>();
    return window;
}

// Pushes the page and runs the event loop until its list shows every category.
CategoriesPage* openPage(DemoWindow& demo) {
    auto* page = new CategoriesPage(demo.window->shell());
    demo.window->navigator().push(page);
    auto* list = page->findChild<QListView*>(QStringLiteral("itemList"));
    const auto giveUp = SteadyClock::now() + std::chrono::seconds(2);
    while (!(list->isVisible() && list->model()->rowCount() == demoCategories) &&
           SteadyClock::now() < giveUp) {
        QApplication::processEvents();
    }
    return list->isVisible() ? page : nullptr;
}

void Open(benchmark::State& state) {
    DemoWindow& demo = *demoWindow();
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        CategoriesPage* page = openPage(demo);
        if (page == nullptr) {
            state.SkipWithError("the page shows no list");
            break;
        }
        nextFrame(*demo.window);
        state.SetIterationTime(secondsBetween(start, SteadyClock::now()));
        demo.window->navigator().close(page);
        QApplication::processEvents();
    }
}
BENCHMARK(Open)->Name("Open/10000")->UseManualTime()->Unit(benchmark::kMillisecond);

void typeKey(QWidget* field, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

void Keystroke(benchmark::State& state) {
    DemoWindow& demo = *demoWindow();
    CategoriesPage* page = openPage(demo);
    if (page == nullptr) {
        state.SkipWithError("the page shows no list");
        return;
    }
    nextFrame(*demo.window);
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("searchField"));
    search->setFocus();
    const QString word = QStringLiteral("novela");

    double worstSeconds = 0;
    int step = 0;
    for (auto _ : state) {
        // Six letters typed, then six erased.
        const int position = step++ % (2 * static_cast<int>(word.size()));
        const auto start = SteadyClock::now();
        if (position < word.size()) {
            typeKey(search, Qt::Key_unknown, word.at(position));
        } else {
            typeKey(search, Qt::Key_Backspace, QString());
        }
        nextFrame(*demo.window);
        const double seconds = secondsBetween(start, SteadyClock::now());
        worstSeconds = std::max(worstSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worstSeconds * 1e3;
    demo.window->navigator().close(page);
    QApplication::processEvents();
}
BENCHMARK(Keystroke)->Name("Keystroke/10000")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QLoggingCategory::setFilterRules(
        QStringLiteral("OfflineDataService.info=false\nCategoryController.info=false"));
    // The window and the stores under it go while the application still exists.
    return runWidgetBenchmarks(argc, argv, [] { demoWindow().reset(); });
}
