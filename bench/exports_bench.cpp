// The exports and the best sellers over the sales model's list of demo sales of a busy shop (20 000
// products, about 25 000 sales a month, one sale in a hundred cancelled), in Santiago's time zone.
// Budgets: a month's export at most 2 s, a year's at most 15 s with no frame over 50 ms, the best sellers
// of a month at most 300 ms.
//
// MonthExport: exportSales of the last whole month of the demo to a workbook in a temporary folder: the
// lines read in steps, the sheets built and the file written. Every iteration also times the floor: the
// same cells written by libxlsxwriter in a bare loop from values made beforehand.
// YearExport: the twelve whole months before the newest sale's exported as MonthExport does, the event
//   loop running meanwhile as the window's would: longest_frame_ms, the longest the thread went without
//   running a timer of 2 ms, and progress_steps, the times the progress bar was moved.
// MonthBestSellers: bestSellersOf the same month (the lines read in steps and tallied).
//
// Counters: ms, the mean in milliseconds; budget_share, that over the budget; sales, the month's;
// floor_ms and ratio (MonthExport only), the bare loop and the export over it.

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/exports/sales_export.h"
#include "minimarket/presentation/exports/sales_export_job.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/reports/best_sellers_job.h"
#include "shell/registry.h"
#include "support/bench_main.h"
#include "support/demo_registry.h"
#include "support/timing.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {

constexpr int demoProducts = 20000;

// A busy shop: about 25 000 sales a month, however many it holds.
constexpr int salesPerMonth = 25000;

struct Shop : DemoRegistry {
    explicit Shop(int sales)
        : DemoRegistry(demoProducts, sales, std::max(4, sales / salesPerMonth)) {
        QCoro::waitFor(model().loadSales());
        if (model().sales().size() != static_cast<std::size_t>(sales)) {
            throw std::runtime_error("The sales model did not load the demo sales");
        }
        LocalTime localTime;
        // The last whole month: the one before the newest sale's.
        const QDate newest = localTime.date(model().sales()[0].occurredAt);
        lastMonth = ReportRange::month(newest.addMonths(-1));
        // The twelve whole months before the newest sale's.
        lastYear = ReportRange{lastMonth.first.addMonths(-11), lastMonth.last};
    }

    MinimarketSalesController& model() { return registry->get<MinimarketSalesController>(); }

    ReportRange lastMonth;
    ReportRange lastYear;
};

std::map<int, std::unique_ptr<Shop>> shops;

Shop& shopWith(int sales) {
    auto& shop = shops[sales];
    if (!shop) {
        shop = std::make_unique<Shop>(sales);
    }
    return *shop;
}

// The cells of the sheets as the bare loop writes them: a number, or a text already in UTF-8.
struct BareCell {
    bool isText = false;
    double number = 0;
    QByteArray text;
};

std::vector<std::vector<std::vector<BareCell>>> bareCells(const std::vector<ExportSheet>& sheets) {
    std::vector<std::vector<std::vector<BareCell>>> all;
    for (const ExportSheet& sheet : sheets) {
        auto& rows = all.emplace_back();
        for (const ExportRow& row : sheet.rows) {
            auto& cells = rows.emplace_back();
            for (const ExportCell& cell : row) {
                BareCell bare;
                if (const auto* text = std::get_if<QString>(&cell)) {
                    bare.isText = true;
                    bare.text = text->toUtf8();
                } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
                    bare.number = static_cast<double>(*whole);
                } else if (const auto* decimal = std::get_if<double>(&cell)) {
                    bare.number = *decimal;
                } else if (const auto* date = std::get_if<QDate>(&cell)) {
                    bare.number = static_cast<double>(date->toJulianDay());
                } else if (const auto* dateTime = std::get_if<QDateTime>(&cell)) {
                    bare.number = static_cast<double>(dateTime->toSecsSinceEpoch()) / 86400.0;
                }
                cells.push_back(std::move(bare));
            }
        }
    }
    return all;
}

void writeBare(const std::vector<std::vector<std::vector<BareCell>>>& sheets, const QString& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_format* pesos = workbook_add_format(workbook);
    format_set_num_format(pesos, "\"$\"#,##0");
    for (const auto& rows : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_row_t r = 0;
        for (const auto& cells : rows) {
            lxw_col_t c = 0;
            for (const BareCell& cell : cells) {
                if (cell.isText) {
                    worksheet_write_string(sheet, r, c, cell.text.constData(), nullptr);
                } else {
                    worksheet_write_number(sheet, r, c, cell.number, pesos);
                }
                ++c;
            }
            ++r;
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("The bare workbook could not be written");
    }
}

void MonthExport(benchmark::State& state) {
    Shop& shop = shopWith(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    const QString barePath = folder.filePath(QStringLiteral("bare.xlsx"));

    // The floor's cells, from the same sales.
    SalesExportBuilder builder(shop.lastMonth);
    const std::vector<std::uint32_t> positions = salesInRange(shop.model().sales(), shop.lastMonth);
    for (const std::uint32_t position : positions) {
        builder.add(*shop.model().saleDetail(shop.model().sales()[position]).sale);
    }
    const auto cells = bareCells(std::move(builder).takeSheets());

    double exportSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const auto failure =
            QCoro::waitFor(exportSales(&shop.model(), shop.lastMonth, ExportFormat::workbook, path, {}));
        const auto exported = SteadyClock::now();
        if (failure) {
            state.SkipWithError(failure->sentence.toStdString().c_str());
            break;
        }
        writeBare(cells, barePath);
        const auto floored = SteadyClock::now();
        exportSeconds += secondsBetween(start, exported);
        floorSeconds += secondsBetween(exported, floored);
        state.SetIterationTime(secondsBetween(start, exported));
    }
    const double perIteration = 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms"] = exportSeconds * perIteration;
    state.counters["budget_share"] = exportSeconds * perIteration / 2000.0;
    state.counters["floor_ms"] = floorSeconds * perIteration;
    state.counters["ratio"] = exportSeconds / floorSeconds;
    state.counters["sales"] = static_cast<double>(positions.size());
}

void MonthBestSellers(benchmark::State& state) {
    Shop& shop = shopWith(static_cast<int>(state.range(0)));
    auto& products = shop.registry->get<MinimarketProductController>();
    double seconds = 0;
    std::size_t sold = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const BestSellersOutcome outcome =
            QCoro::waitFor(bestSellersOf(&shop.model(), &products, shop.lastMonth));
        const double iteration = secondsBetween(start, SteadyClock::now());
        if (!outcome.bestSellers) {
            state.SkipWithError("the best sellers failed");
            break;
        }
        sold = outcome.bestSellers->byAmount.size();
        seconds += iteration;
        state.SetIterationTime(iteration);
    }
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["budget_share"] = ms / 300.0;
    state.counters["products_sold"] = static_cast<double>(sold);
}

void YearExport(benchmark::State& state) {
    Shop& shop = shopWith(static_cast<int>(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    double seconds = 0;
    double longestFrame = 0;
    int progressSteps = 0;
    for (auto _ : state) {
        const FrameGapWatch frames;
        const auto start = SteadyClock::now();
        bool done = false;
        std::optional<FileWriteFailure> failure;
        auto exporting = [&]() -> QCoro::Task<> {
            QCoro::Task<std::optional<FileWriteFailure>> job = exportSales(
                &shop.model(), shop.lastYear, ExportFormat::workbook, path, [&](double) { ++progressSteps; });
            failure = co_await job;
            done = true;
        };
        QCoro::Task<> run = exporting();
        // Waits for events as the window's loop does, rather than spinning beside the writer.
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        const double iteration = secondsBetween(start, SteadyClock::now());
        if (failure) {
            state.SkipWithError(failure->sentence.toStdString().c_str());
            break;
        }
        seconds += iteration;
        longestFrame = std::max(longestFrame, frames.longestSeconds());
        state.SetIterationTime(iteration);
    }
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["budget_share"] = ms / 15000.0;
    state.counters["longest_frame_ms"] = longestFrame * 1000.0;
    state.counters["progress_steps"] = progressSteps / static_cast<double>(state.iterations());
    state.counters["sales"] = static_cast<double>(salesInRange(shop.model().sales(), shop.lastYear).size());
}

BENCHMARK(MonthExport)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(YearExport)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MonthBestSellers)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    setenv("TZ", "America/Santiago", 1);
    return runWidgetBenchmarks(argc, argv, [] { shops.clear(); });
}
