// The program's window (offscreen) over a demo shop of 20 000 products and 0, 100 000 or 1 000 000
// sales of three lines, driven as the shop uses it: taps on the main menu's cards, rows and buttons.
// Every benchmark takes its argument as the number of sales; the shops are made once (demoShopFile).
//
// StartUp: the store opened and the registry built, to the main menu's first frame.
// OpenSales: a tap on "Ventas" in a program just started, to the first rows painted (the newest sales,
//   shown while the first read of the sales runs on a worker thread); all_rows_ms, to every row laid out.
//   longest_frame_ms is the longest the window's thread was busy at once meanwhile (a frame can come no
//   sooner); read_ms, to the end of the first read.
// OpenSalesAfterTheCounter: the same tap once the counter was opened first, as a shop's day starts: the
//   counter asked for the sales and their first read is done.
// Memory: resident memory of the whole process at the main menu (menu_mb), and after opening "Ventas",
//   a day's report and the counter (mb). Run it alone, first, for a figure of its own:
//   --benchmark_filter='Memory/1000000'.
// Charge: "Cobrar" on a cart of three lines, to the counter ready for the next customer (the cart empty,
//   the sale's banner shown, the sales list holding the sale); sale_listed_ms, to the sales list holding
//   it; catalogue_ms, to the counter's list showing the lowered stock.
// ChargeDuringSnapshot: "Respaldar ahora" into a folder, and carts charged one after the other while the
//   copy is taken: its time, the number of charges, their mean and longest time (charge_ms,
//   longest_charge_ms, to the counter ready as in Charge) and longest_frame_ms.
// SaleDetail: a tap on a row of "Ventas", to the detail's first frame.
// CancelSale: "Mantener descontado" in the cancellation dialog, to the detail closed and the row of the
//   list struck through; sale_marked_ms, to the sales model holding the sale as cancelled (before the
//   detail reloads the catalogue and closes).
// DailyReports, MonthlyReports: a tap on the report's card, to its rows painted.
// DayChart, MonthChart: a tap on the newest row of that report, to its detail painted with the chart of
//   the takings per hour or per day.

#include "app/brenlovan_app.h"
#include "app/startup.h"
#include "minimarket/application/use_cases/open_cash_session.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/screens/sales/sale_list_model.h"
#include "minimarket/presentation/screens/sales/sale_row_delegate.h"
#include "services/shop_backup_service.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/screen.h"
#include "support/bench_main.h"
#include "support/demo_store.h"
#include "support/timing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int demoProducts = 20000;

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        }
    }
    return 0;
}

// A copy of the demo shop of that many sales, written to by the benchmarks of this run.
QString shopFolder(int sales) {
    return QFileInfo(demoStoreCopy(demoProducts, sales)).absolutePath();
}

// The program as main() starts it, over a shop's store.
struct Program {
    explicit Program(int sales) {
        // A store that cannot be opened throws StartupFailure, which names the file and the reason.
        registry = openStoreAndBuildRegistry(shopFolder(sales));
        // A shop at work has its till open: "Cobrar" charges without asking for a float.
        auto& store = registry->get<SqliteMinimarketDatabase>();
        if (!store.cashSessions()->findOpen()) {
            OpenCashSession(store.unitOfWork(), IdGenerator(), Clock()).call(0);
        }
        window = std::make_unique<BrenlovanApp>(*registry);
        window->resize(1000, 700);
        window->show();
        nextFrame(*window);
    }

    ~Program() { window.reset(); }

    MinimarketSalesController& sales() const { return registry->get<MinimarketSalesController>(); }
    Screen* current() const { return window->navigator().current(); }

    // Runs the window's events until the condition holds; the longest that the window's thread was busy
    // at once meanwhile is kept.
    void runUntil(const std::function<bool()>& condition, double timeoutSeconds = 60) {
        const auto giveUp = SteadyClock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (!condition()) {
            if (SteadyClock::now() > giveUp) {
                throw std::runtime_error("The program did not get there in time; it shows " +
                                         (current() ? current()->objectName().toStdString() : std::string()) +
                                         ", notice: " + window->notices().text().toStdString() +
                                         ", sales: " + std::to_string(sales().sales().size()) +
                                         (sales().isLoading() ? " (loading)" : "") + ", failure: " +
                                         sales().errorMessage().value_or(QString()).toStdString());
            }
            const auto start = SteadyClock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longestBusy = std::max(longestBusy, secondsBetween(start, SteadyClock::now()));
        }
    }

    // Runs the window's events for that long.
    void runFor(double seconds) {
        const auto end = SteadyClock::now() + std::chrono::duration<double>(seconds);
        while (SteadyClock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    // The button of that name in sight, if any: screens and dialogs that are gone may linger a while.
    QAbstractButton* button(const char* objectName) const {
        for (auto* button : window->findChildren<QAbstractButton*>(QString::fromLatin1(objectName))) {
            if (button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    void tap(const char* objectName) {
        QAbstractButton* shown = button(objectName);
        if (shown == nullptr) {
            throw std::runtime_error(std::string("No button ") + objectName + " in sight");
        }
        QTest::mouseClick(shown, Qt::LeftButton);
    }

    // Taps the button, runs the window until the condition holds and paints what it shows then.
    void tapUntil(const char* objectName, const std::function<bool()>& condition) {
        tap(objectName);
        runUntil(condition);
        window->repaint();
    }

    bool shows(const char* screenName) const {
        return current() != nullptr && current()->objectName() == QLatin1String(screenName);
    }

    QListView* list(const char* objectName) const {
        return current() == nullptr ? nullptr
                                    : current()->findChild<QListView*>(QString::fromLatin1(objectName));
    }

    // Whether the screen's list shows its first row.
    bool showsRows(const char* listName) const {
        QListView* view = list(listName);
        return view != nullptr && view->isVisible() && view->indexAt(QPoint(10, 10)).isValid();
    }

    // Clicks the row once it is laid out and in sight.
    void clickRow(const char* listName, int row) {
        QListView* view = list(listName);
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        runUntil([&] { return view->indexAt(view->visualRect(index).center()) == index; });
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Waits out the moment after a screen closed in which the one uncovered takes no taps (a double
    // click must not reach it), as a person's next tap would.
    void waitForTaps() { runFor(QApplication::doubleClickInterval() / 1000.0 + 0.05); }

    void back() {
        window->navigator().back();
        waitForTaps();
    }

    // Opens the sales list and waits until every sale is in it.
    void openSales() {
        tap("salesCard");
        runUntil([&] {
            return shows("minimarketSalesListScreen") && showsRows("salesList") && !sales().isLoading();
        });
    }

    std::unique_ptr<Registry> registry;
    std::unique_ptr<BrenlovanApp> window;
    double longestBusy = 0;
};

// One program per shop for the benchmarks that find it as the last one left it; made on first use and
// let go before the application object.
std::map<int, std::unique_ptr<Program>> programs;

Program& programWith(int sales) {
    auto& program = programs[sales];
    if (!program) {
        program = std::make_unique<Program>(sales);
    }
    return *program;
}

void reportMs(benchmark::State& state, double seconds) {
    state.counters["ms"] = seconds * 1000 / static_cast<double>(state.iterations());
}

// The first moment, after it is made, at which the sales model notified with the condition holding.
class FirstNotice {
public:
    FirstNotice(MinimarketSalesController& sales, std::function<bool()> condition)
        : _connection(QObject::connect(&sales, &MinimarketSalesController::changed,
                                       [this, condition = std::move(condition)] {
                                           if (!moment && condition()) {
                                               moment = SteadyClock::now();
                                           }
                                       })) {}
    ~FirstNotice() { QObject::disconnect(_connection); }
    FirstNotice(const FirstNotice&) = delete;
    FirstNotice& operator=(const FirstNotice&) = delete;

    std::optional<SteadyClock::time_point> moment;

private:
    QMetaObject::Connection _connection;
};

// Times the steps as the iteration's time, adds them to the total and gives their seconds.
double timed(benchmark::State& state, double& total, const std::function<void()>& steps) {
    const auto start = SteadyClock::now();
    steps();
    const double seconds = secondsBetween(start, SteadyClock::now());
    state.SetIterationTime(seconds);
    total += seconds;
    return seconds;
}

void StartUp(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    shopFolder(sales);
    double seconds = 0;
    for (auto _ : state) {
        timed(state, seconds, [&] { Program program(sales); });
    }
    reportMs(state, seconds);
}

void OpenSales(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    double seconds = 0;
    double longestBusy = 0;
    double allRows = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Program program(sales);
        program.longestBusy = 0;
        FirstNotice read(program.sales(), [&] { return !program.sales().isLoading(); });
        state.ResumeTiming();
        const auto start = SteadyClock::now();
        timed(state, seconds,
              [&] { program.tapUntil("salesCard", [&] { return program.showsRows("salesList"); }); });
        // Laid out a slice at a time: the list can be scrolled to its end.
        program.runUntil([&] {
            QListView* view = program.list("salesList");
            return view->verticalScrollBar()->maximum() + view->viewport()->height() >=
                   (sales - 1) * SaleRowDelegate::rowHeight;
        });
        allRows += secondsBetween(start, SteadyClock::now());
        readSeconds += secondsBetween(start, read.moment.value_or(start));
        longestBusy = std::max(longestBusy, program.longestBusy);
    }
    reportMs(state, seconds);
    state.counters["longest_frame_ms"] = longestBusy * 1000;
    state.counters["all_rows_ms"] = allRows * 1000 / static_cast<double>(state.iterations());
    state.counters["read_ms"] = readSeconds * 1000 / static_cast<double>(state.iterations());
}

void OpenSalesAfterTheCounter(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Program program(sales);
        program.tap("newSaleCard");
        program.runUntil(
            [&] { return program.shows("minimarketSaleScreen") && !program.sales().isLoading(); });
        program.back();
        program.window->repaint();
        state.ResumeTiming();
        timed(state, seconds,
              [&] { program.tapUntil("salesCard", [&] { return program.showsRows("salesList"); }); });
    }
    reportMs(state, seconds);
}

void Memory(benchmark::State& state) {
    const int sales = static_cast<int>(state.range(0));
    double menu = 0;
    double opened = 0;
    for (auto _ : state) {
        Program program(sales);
        program.runFor(0.5); // whatever start-up left to do
        menu = residentMegabytes();
        program.openSales();
        program.back();
        program.tapUntil("reportsCard", [&] { return program.shows("minimarketReportsScreen"); });
        program.tapUntil("dailyReportCard", [&] { return program.showsRows("reportList"); });
        program.clickRow("reportList", 0);
        program.runUntil([&] { return program.shows("dailyReportDetailScreen"); });
        program.window->repaint(); // what is shown now, painted
        program.back();
        program.back();
        program.back();
        program.tapUntil("newSaleCard", [&] { return program.shows("minimarketSaleScreen"); });
        program.runFor(0.5);
        opened = residentMegabytes();
        program.back();
    }
    state.counters["menu_mb"] = menu;
    state.counters["mb"] = opened;
}

// Opens the counter unless it is open (it stays open from one customer to the next), waits for it to hold
// every sale and the catalogue, and fills a cart of three lines: two pieces of what needs no weighing, and
// a free amount, paid by card.
void fillCart(Program& program, std::size_t stored) {
    auto& products = program.registry->get<MinimarketProductController>();
    if (!program.shows("minimarketSaleScreen")) {
        program.tap("newSaleCard");
    }
    program.runUntil([&] {
        return program.shows("minimarketSaleScreen") && !products.isLoading() &&
               !products.products().empty() && !program.sales().isLoading() &&
               program.sales().sales().size() == stored;
    });
    int added = 0;
    for (const Product& product : products.products()) {
        if (product.type() == ProductType::standard &&
            (!product.stockTracking() || product.stockOnHand() > 5)) {
            program.sales().addProduct(product, 1);
            if (++added == 2) {
                break;
            }
        }
    }
    program.sales().addCustomLine(QStringLiteral("Varios"), 500);
    program.tap("cardSegment");
    program.window->repaint(); // what is shown now, painted
}

// What one "Cobrar" of a filled cart took, in seconds.
struct ChargeTimes {
    double ready = 0;     // to the counter ready for the next customer
    double listed = 0;    // to the sales list holding the sale
    double catalogue = 0; // to the counter's list showing the lowered stock
};

ChargeTimes charge(Program& program) {
    auto& products = program.registry->get<MinimarketProductController>();
    const std::size_t listed = program.sales().sales().size();
    FirstNotice saleListed(program.sales(), [&] { return program.sales().sales().size() == listed + 1; });
    QWidget* banner = program.current()->findChild<QWidget*>(QStringLiteral("saleDoneBanner"));
    ChargeTimes times;
    const auto start = SteadyClock::now();
    program.tapUntil("chargeButton", [&] {
        return banner->isVisible() && !program.sales().hasLines() && saleListed.moment.has_value();
    });
    times.ready = secondsBetween(start, SteadyClock::now());
    times.listed = secondsBetween(start, *saleListed.moment);
    program.runUntil([&] { return !products.isLoading(); });
    times.catalogue = secondsBetween(start, SteadyClock::now());
    return times;
}

void Charge(benchmark::State& state) {
    Program& program = programWith(static_cast<int>(state.range(0)));
    // Every sale of the shop and those charged here: the counter's own load of them is done.
    auto stored = static_cast<std::size_t>(state.range(0));
    ChargeTimes total;
    for (auto _ : state) {
        fillCart(program, stored++);
        const ChargeTimes times = charge(program);
        state.SetIterationTime(times.ready);
        total.ready += times.ready;
        total.listed += times.listed;
        total.catalogue += times.catalogue;
        program.waitForTaps();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms"] = total.ready * 1000 / n;
    state.counters["sale_listed_ms"] = total.listed * 1000 / n;
    state.counters["catalogue_ms"] = total.catalogue * 1000 / n;
}

// "Respaldar ahora" into a folder, and the counter charging cart after cart until the copy is done.
void ChargeDuringSnapshot(benchmark::State& state) {
    Program& program = programWith(static_cast<int>(state.range(0)));
    auto& backup = program.registry->get<ShopBackupService>();
    QTemporaryDir copies;
    backup.setFolder(copies.path());
    auto stored = static_cast<std::size_t>(program.registry->get<SqliteMinimarketDatabase>()
                                               .connection()
                                               .execAndGet("SELECT count(*) FROM sales")
                                               .getInt64());
    double longestCharge = 0;
    double charges = 0;
    double chargeSeconds = 0;
    double longestFrame = 0;
    for (auto _ : state) {
        fillCart(program, stored);
        const FrameGapWatch frames;
        const auto start = SteadyClock::now();
        bool done = false;
        std::exception_ptr failure;
        auto taking = [&]() -> QCoro::Task<> {
            try {
                co_await backup.takeSnapshot(ShopSnapshotKind::manual);
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        };
        QCoro::Task<> snapshot = taking();
        while (!done) {
            if (!program.sales().hasLines()) {
                program.waitForTaps();
                fillCart(program, ++stored);
            }
            const ChargeTimes times = charge(program);
            longestCharge = std::max(longestCharge, times.ready);
            chargeSeconds += times.ready;
            ++charges;
        }
        state.SetIterationTime(secondsBetween(start, SteadyClock::now()));
        longestFrame = frames.longestSeconds();
        if (failure) {
            std::rethrow_exception(failure);
        }
        stored = program.sales().sales().size();
        program.sales().clearCart();
    }
    state.counters["charges"] = charges;
    state.counters["charge_ms"] = chargeSeconds * 1000 / std::max(charges, 1.0);
    state.counters["longest_charge_ms"] = longestCharge * 1000;
    state.counters["longest_frame_ms"] = longestFrame * 1000;
}

// The sales list open, with every sale in it.
Program& salesListOf(int sales) {
    Program& program = programWith(sales);
    if (!program.shows("minimarketSalesListScreen")) {
        while (program.window->navigator().canGoBack()) {
            program.back();
        }
        program.openSales();
    }
    return program;
}

void SaleDetail(benchmark::State& state) {
    Program& program = salesListOf(static_cast<int>(state.range(0)));
    double seconds = 0;
    int row = 0;
    for (auto _ : state) {
        timed(state, seconds, [&] {
            program.clickRow("salesList", row++ % 8);
            program.runUntil([&] { return program.shows("minimarketSaleDetailScreen"); });
            program.window->repaint();
        });
        state.PauseTiming();
        program.back();
        program.runUntil([&] { return !program.sales().isLoading(); });
        state.ResumeTiming();
    }
    reportMs(state, seconds);
}

void CancelSale(benchmark::State& state) {
    Program& program = salesListOf(static_cast<int>(state.range(0)));
    double seconds = 0;
    double markedSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The newest sale that still stands.
        const SaleSummaryList& listed = program.sales().sales();
        int row = 0;
        while (listed[static_cast<std::size_t>(row)].cancelled) {
            ++row;
        }
        program.clickRow("salesList", row);
        program.runUntil([&] { return program.shows("minimarketSaleDetailScreen"); });
        program.tap("cancelSaleButton");
        program.runUntil([&] { return program.button("keepStockButton") != nullptr; });
        FirstNotice marked(program.sales(),
                           [&] { return program.sales().sales()[static_cast<std::size_t>(row)].cancelled; });
        state.ResumeTiming();
        const auto start = SteadyClock::now();
        timed(state, seconds, [&] {
            program.tapUntil("keepStockButton", [&] {
                return program.shows("minimarketSalesListScreen") && !program.sales().isLoading() &&
                       marked.moment.has_value();
            });
        });
        markedSeconds += secondsBetween(start, *marked.moment);
        state.PauseTiming();
        program.waitForTaps();
        state.ResumeTiming();
    }
    reportMs(state, seconds);
    state.counters["sale_marked_ms"] = markedSeconds * 1000 / static_cast<double>(state.iterations());
}

void openReport(benchmark::State& state, const char* card) {
    Program& program = programWith(static_cast<int>(state.range(0)));
    while (program.window->navigator().canGoBack()) {
        program.back();
    }
    // The sales are loaded once, as the first report of the run would find them after the first read.
    program.openSales();
    program.back();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program.tapUntil("reportsCard", [&] { return program.shows("minimarketReportsScreen"); });
        state.ResumeTiming();
        timed(state, seconds, [&] {
            program.tapUntil(card,
                             [&] { return program.showsRows("reportList") && !program.sales().isLoading(); });
        });
        state.PauseTiming();
        program.back();
        program.back();
        state.ResumeTiming();
    }
    reportMs(state, seconds);
}

void DailyReports(benchmark::State& state) {
    openReport(state, "dailyReportCard");
}

void MonthlyReports(benchmark::State& state) {
    openReport(state, "monthlyReportCard");
}

// A tap on the newest row of the report's list, to the detail's chart painted.
void openReportChart(benchmark::State& state, const char* card, const char* detailScreen) {
    Program& program = programWith(static_cast<int>(state.range(0)));
    while (program.window->navigator().canGoBack()) {
        program.back();
    }
    program.openSales();
    program.back();
    program.tapUntil("reportsCard", [&] { return program.shows("minimarketReportsScreen"); });
    program.tapUntil(card, [&] { return program.showsRows("reportList") && !program.sales().isLoading(); });
    double seconds = 0;
    for (auto _ : state) {
        timed(state, seconds, [&] {
            program.clickRow("reportList", 0);
            program.runUntil([&] {
                if (!program.shows(detailScreen)) {
                    return false;
                }
                auto* chart = program.current()->findChild<QWidget*>(QStringLiteral("takingsChartView"));
                return chart != nullptr && chart->isVisible();
            });
            program.window->repaint();
        });
        state.PauseTiming();
        program.back();
        state.ResumeTiming();
    }
    reportMs(state, seconds);
}

void DayChart(benchmark::State& state) {
    openReportChart(state, "dailyReportCard", "dailyReportDetailScreen");
}

void MonthChart(benchmark::State& state) {
    openReportChart(state, "monthlyReportCard", "monthlyReportDetailScreen");
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(0)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void largeSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Memory)->Apply(largeSizes)->Iterations(1);
BENCHMARK(StartUp)->Apply(sizes)->Iterations(5);
BENCHMARK(OpenSales)->Apply(largeSizes)->Iterations(3);
BENCHMARK(OpenSalesAfterTheCounter)->Apply(largeSizes)->Iterations(3);
BENCHMARK(Charge)->Apply(sizes)->Iterations(20);
BENCHMARK(ChargeDuringSnapshot)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SaleDetail)->Apply(largeSizes)->Iterations(20);
BENCHMARK(CancelSale)->Apply(largeSizes)->Iterations(10);
BENCHMARK(DailyReports)->Apply(largeSizes)->Iterations(5);
BENCHMARK(MonthlyReports)->Apply(largeSizes)->Iterations(5);
BENCHMARK(DayChart)->Apply(largeSizes)->Iterations(5);
BENCHMARK(MonthChart)->Apply(largeSizes)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Local days in a zone with clock changes, as the shop has them.
    setenv("TZ", "America/Santiago", 1);
    return runWidgetBenchmarks(argc, argv, [] { programs.clear(); });
}
