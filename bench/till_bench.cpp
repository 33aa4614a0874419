// The till over a shop with years of sales (demo shops of 20 000 products; the argument is the number of
// sales, made on first use and kept in BRENLO_BENCH_DATA):
// OpenTillScreen: the "Caja" screen pushed, to its first frame with the open session's figures, the
// session holding 800 sales, a few movements and cancellations; bare: the session's row and movements
// read through SQLite's C API.
// OpenClosingDialog: "Cerrar caja" on that screen, to the dialog's first frame (the model reads the
// session again first); bare as above.
// UpgradeFromVersion1: opening a store of version 1 with that many sales, which upgrades it; bare: opening
// the same store once upgraded.

#include "app/brenlovan_app.h"
#include "app/startup.h"
#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/open_cash_session.h"
#include "minimarket/application/use_cases/record_cash_movement.h"
#include "minimarket/infrastructure/sqlite/initial_schema.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/screens/till/close_till_dialog.h"
#include "minimarket/presentation/screens/till/till_screen.h"
#include "shell/navigator.h"
#include "shell/registry.h"
#include "support/bench_main.h"
#include "support/demo_store.h"
#include "support/timing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int demoProducts = 20000;
// OpenTillScreen waits for exactly this count in the session's totals, so the session made in
// Program must hold as many sales.
constexpr int sessionSales = 800;

// What any reading of the till cannot avoid: the open session's row and its movements.
void bareSessionRead(sqlite3* db) {
    // The third statement reads the session closed last. Of each row only the first column is
    // fetched, and DoNotOptimize keeps the compiler from dropping that read.
    for (const char* sql :
         {"SELECT * FROM cash_sessions WHERE closed_at IS NULL",
          "SELECT m.*, s.occurred_at FROM cash_movements m LEFT JOIN sales s ON s.id = m.related_sale_id"
          " WHERE m.session_id = (SELECT id FROM cash_sessions WHERE closed_at IS NULL) ORDER BY m.rowid",
          "SELECT * FROM cash_sessions WHERE closed_at IS NOT NULL ORDER BY closed_at DESC LIMIT 1"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
}

// The program over a copy of the demo shop, its till open with a session of 800 sales.
struct Program {
    // The order matters: the store file must be in the folder before the registry opens it, and
    // the session is made before the window exists, so the window starts over a till that is
    // already open.
    explicit Program(int sales) {
        copyOfStore(demoShopFile(demoProducts, sales), folder.path());
        registry = openStoreAndBuildRegistry(folder.path());
        auto& store = registry->get<SqliteMinimarketDatabase>();
        store.connection().exec("PRAGMA synchronous = OFF"); // only while the session is made
        OpenCashSession(store.unitOfWork(), IdGenerator(), Clock()).call(20000);
        FinalizeSale finalize(store.unitOfWork(), IdGenerator(), Clock());
        std::vector<SaleId> sold;
        const PaymentMethod methods[] = {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::transfer};
        // Amounts run from 1000 to 1799 pesos and the payment methods take turns: 267 sales in
        // cash, 267 by card and 266 by transfer.
        for (int i = 0; i < sessionSales; ++i) {
            FinalizeSaleInput input;
            input.paymentMethod = methods[i % 3];
            input.customLines.push_back({.label = QStringLiteral("Varios"), .amountPesos = 1000 + i});
            sold.push_back(finalize.call(input).id());
        }
        // Cancels sales 0, 7, 14 and so on up to 63, which touches all three payment methods, so
        // sessionSales must stay above 63. The movements alternate, five in and five out of 500
        // pesos each, and so add up to zero.
        for (int i = 0; i < 10; ++i) {
            CancelSale(store.unitOfWork(), IdGenerator(), Clock())
                .call({.saleId = sold[static_cast<std::size_t>(i * 7)],
                       .stockMode = CancellationStockMode::kept});
            RecordCashMovement(store.unitOfWork(), IdGenerator(), Clock())
                .call({.kind = i % 2 == 0 ? CashMovementKind::cashIn : CashMovementKind::cashOut,
                       .amountPesos = 500,
                       .reason = QStringLiteral("cambio")});
        }
        // From here on, writes wait for the disk again, also those made while a benchmark is
        // measuring.
        store.connection().exec("PRAGMA synchronous = FULL");
        window = std::make_unique<BrenlovanApp>(*registry);
        window->resize(1000, 700);
        window->show();
        // The first frame is awaited here so that the program's start-up does not fall into a
        // benchmark's time.
        nextFrame(*window);
    }
    ~Program() { window.reset(); }

    // Handles events until the condition holds and throws after 30 seconds. processEvents returns
    // at once when nothing is pending, so this polls instead of sleeping, and the condition is
    // looked at again after at most about 5 ms of events, unless a single handler takes longer.
    void runUntil(const std::function<bool()>& condition) {
        const auto giveUp = SteadyClock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (SteadyClock::now() > giveUp) {
                throw std::runtime_error("The till did not get there in time");
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    sqlite3* handle() { return registry->get<SqliteMinimarketDatabase>().connection().getHandle(); }

    // Members are destroyed in reverse order, and this order is needed: the window uses the
    // registry, and the registry holds the store open inside the folder, so the folder must go
    // last.
    QTemporaryDir folder;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<BrenlovanApp> window;
};

// Holds one running program for each number of sales. It is static and would outlive main, so main
// passes a callback that empties it.
std::map<int, std::unique_ptr<Program>>& programs() {
    static std::map<int, std::unique_ptr<Program>> kept;
    return kept;
}

// Builds the program on first use and shares it afterwards: OpenTillScreen and OpenClosingDialog
// get the same one for the same size, so each has to leave the session open and its own screen
// closed. If the building throws, the entry stays null and the next call tries again.
Program& programWith(int sales) {
    auto& program = programs()[sales];
    if (!program) {
        program = std::make_unique<Program>(sales);
    }
    return *program;
}

// The mean of 20 readings in milliseconds, since one alone is short: 0.04 s in all gives 0.04 *
// 1000 / 20 = 2 ms.
double bareMs(Program& program) {
    const auto start = SteadyClock::now();
    for (int i = 0; i < 20; ++i) {
        bareSessionRead(program.handle());
    }
    return secondsBetween(start, SteadyClock::now()) * 1000 / 20;
}

void OpenTillScreen(benchmark::State& state) {
    Program& program = programWith(static_cast<int>(state.range(0)));
    auto& till = program.registry->get<MinimarketTillController>();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        auto* screen = new TillScreen(program.window->shell());
        // Nothing waits for the push: the screen is closed below.
        program.window->navigator().push(screen);
        // The part may not exist yet, hence the null check. Its being visible is not enough: the
        // time runs until the controller also holds the session with all its sales.
        program.runUntil([&] {
            auto* figures = screen->findChild<QWidget*>(QStringLiteral("openTillPart"));
            return figures != nullptr && figures->isVisible() && till.openSession() &&
                   till.openSession()->totals().saleCount == sessionSales;
        });
        // repaint() paints before it returns, unlike update(), so the painting is part of the
        // measured time.
        program.window->repaint();
        seconds += secondsBetween(start, SteadyClock::now());
        state.PauseTiming();
        program.window->navigator().close(screen);
        // The pointer is only compared here and never followed, so it does not matter whether
        // closing has already deleted the screen.
        program.runUntil([&] { return program.window->navigator().current() != screen; });
        // Leaves more than a double-click interval between this closing and the next opening,
        // outside the measured time.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        state.ResumeTiming();
    }
    // Taken from the sum kept above, not from the library's own clock: 0.5 s over 10 iterations is
    // 50 ms, and with a bare reading of 2 ms the ratio is 25.
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["bare_ms"] = bareMs(program);
    state.counters["ratio"] = ms / state.counters["bare_ms"];
}

void OpenClosingDialog(benchmark::State& state) {
    Program& program = programWith(static_cast<int>(state.range(0)));
    // One screen serves all iterations; only the dialog is opened anew in each.
    auto* screen = new TillScreen(program.window->shell());
    program.window->navigator().push(screen);
    program.runUntil(
        [&] { return screen->findChild<QWidget*>(QStringLiteral("openTillPart"))->isVisible(); });
    double seconds = 0;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("closeTillButton")), Qt::LeftButton);
        CloseTillDialog* dialog = nullptr;
        // The dialog is searched for again on every pass, because it may be neither made nor
        // visible when the click returns.
        program.runUntil([&] {
            dialog = program.window->findChild<CloseTillDialog*>();
            return dialog != nullptr && dialog->isVisible();
        });
        dialog->repaint();
        seconds += secondsBetween(start, SteadyClock::now());
        state.PauseTiming();
        dialog->reject();
        // The old dialog must be gone before the next iteration, whose search would otherwise find
        // it instead of the new one.
        program.runUntil([&] { return program.window->findChild<CloseTillDialog*>() == nullptr; });
        state.ResumeTiming();
    }
    program.window->navigator().close(screen);
    const double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters["ms"] = ms;
    state.counters["bare_ms"] = bareMs(program);
    state.counters["ratio"] = ms / state.counters["bare_ms"];
}

// The demo shop as a store of version 1 holds it: every table of version 1 with its columns of version 1,
// copied from the demo shop, and none of the later steps. Made once per run; the copies it is taken from
// are upgraded by the benchmark.
QString versionOneShop(int sales) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& folder = folders[sales];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        const QString path = QDir(folder->path()).filePath(QString::fromLatin1(minimarketDatabaseFileName));
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // With a rollback journal the committed data is all in the one database file, which is all
        // that copyOfStore copies. These three settings come before the transaction because SQLite
        // does not change them properly inside one.
        db.exec("PRAGMA journal_mode = DELETE");
        db.exec("PRAGMA synchronous = OFF");
        // Tables are filled one after another, so a row may arrive before the row it refers to.
        db.exec("PRAGMA foreign_keys = OFF");
        SQLite::Transaction transaction(db);
        createInitialSchema(db);
        SQLite::Statement attach(db, "ATTACH DATABASE ? AS demo");
        attach.bind(1, demoShopFile(demoProducts, sales).toStdString());
        attach.exec();
        // The list comes from the new store, so a table that only the demo shop has is left out.
        // Names starting with sqlite_ belong to SQLite itself.
        SQLite::Statement tables(db, "SELECT name FROM main.sqlite_master WHERE type = 'table'"
                                     " AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
        while (tables.executeStep()) {
            const std::string table = tables.getColumn(0).getString();
            std::string columns;
            // Columns are matched by name, since the demo shop's table may have more of them or
            // another order. For columns id and name the list becomes "id", "name", with the
            // quotes.
            SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
            info.bind(1, table);
            while (info.executeStep()) {
                columns += (columns.empty() ? "\"" : ", \"") + info.getColumn(0).getString() + "\"";
            }
            // Rows that the schema itself puts in would collide with the ones copied from the demo
            // shop.
            db.exec("DELETE FROM main.\"" + table + "\"");
            // Copying in rowid order keeps the rows in the sequence in which they were recorded,
            // which queries ordered by rowid rely on.
            db.exec("INSERT INTO main.\"" + table + "\" (" + columns + ") SELECT " + columns +
                    " FROM demo.\"" + table + "\" ORDER BY rowid");
        }
        // Marks the store as version 1, so that opening it runs the later steps. The mark is part
        // of the transaction and is never there without the rows.
        db.exec("PRAGMA user_version = 1");
        transaction.commit();
        // SQLite cannot detach a database while a transaction is using it, so this waits for the
        // commit.
        db.exec("DETACH DATABASE demo");
    }
    return QDir(folder->path()).filePath(QString::fromLatin1(minimarketDatabaseFileName));
}

void UpgradeFromVersion1(benchmark::State& state) {
    const QString versionOne = versionOneShop(static_cast<int>(state.range(0)));
    double seconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        // Opening upgrades the file in place, so every iteration needs a fresh copy, made while
        // the clock is stopped.
        state.PauseTiming();
        QTemporaryDir folder;
        const QString path = copyOfStore(versionOne, folder.path());
        state.ResumeTiming();
        const auto start = SteadyClock::now();
        auto store = SqliteMinimarketDatabase::open(path);
        seconds += secondsBetween(start, SteadyClock::now());
        state.PauseTiming();
        // Closed first, so that the second opening also starts from a closed file and differs only
        // in having nothing left to upgrade.
        store.reset();
        const auto again = SteadyClock::now();
        store = SqliteMinimarketDatabase::open(path);
        bareSeconds += secondsBetween(again, SteadyClock::now());
        store.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ms"] = seconds * 1000 / n;
    state.counters["reopen_ms"] = bareSeconds * 1000 / n;
}

// The argument is the number of sales: each benchmark runs once with 100 000 and once with 1 000
// 000.
void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

// The counts are fixed because the library would otherwise choose them from the time that passes.
BENCHMARK(OpenTillScreen)->Apply(sizes)->Iterations(10);
BENCHMARK(OpenClosingDialog)->Apply(sizes)->Iterations(10);
BENCHMARK(UpgradeFromVersion1)->Apply(sizes)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Widgets must be destroyed while the QApplication still exists, so the programs are cleared
    // through this callback and not left to the static map's destructor.
    return runWidgetBenchmarks(argc, argv, [] { programs().clear(); });
}
