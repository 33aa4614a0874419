// MinimarketSalesController::finalize, from a three-line cart to the sales list holding the sale, over
// demo shops of 20 000 products and 100 000 or 1 000 000 sales (three lines each), their sales loaded. Every
// iteration also times, through the C API, the bare SQLite work that the finalize cannot avoid: the
// transaction of the same sale, written to a copy of the store through a connection of its own (a write on
// the store's connection would make the store read its sales in full again). For reference it also times a
// read of every sale and line on the store's connection, which is what a reload that kept nothing would cost
// at least.
//
// Counters: reload_share, the part of the finalize spent reloading the sales (from the cart emptying to
// the end); bare_write_ms, the floor; bare_read_ms, the full read for reference; ratio, finalize over the
// floor.

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "support/bare_reads.h"
#include "support/bench_main.h"
#include "support/demo_store.h"
#include "support/timing.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr int demoProducts = 20000;
// Enough stock that no run of the benchmark sells it out.
constexpr std::int64_t plentifulStock = 1'000'000'000'000;

// A demo store of a number of sales, plus two tracked products that the benchmark sells, and a copy of
// its file for the bare writes.
struct BenchStore {
    QTemporaryDir dir;
    std::unique_ptr<SqliteMinimarketDatabase> db;
    std::optional<Product> bread;
    std::optional<Product> cheese;
    QString barePath;
};

Product plentiful(const QString& name, ProductType type, std::int64_t price) {
    const Instant now = Clock().nowUtc();
    return Product(ProductFields{
        .id = ProductId(IdGenerator().newUuid()),
        .name = name,
        .code = std::nullopt,
        .type = type,
        .stockUnit = type == ProductType::weighed ? StockUnit::gram : StockUnit::unit,
        .salePrice = Money{price},
        .stockTracking = true,
        .stockOnHand = plentifulStock,
        .stockThreshold = std::nullopt,
        .archived = false,
        .createdAt = now,
        .updatedAt = now,
    });
}

BenchStore& storeWith(int sales) {
    static std::map<int, std::unique_ptr<BenchStore>> stores;
    auto& store = stores[sales];
    if (!store) {
        store = std::make_unique<BenchStore>();
        const QString path = copyOfStore(demoShopFile(demoProducts, sales), store->dir.path());
        store->db = SqliteMinimarketDatabase::open(path);
        store->bread = store->db->products()->insert(plentiful("Pan de molde", ProductType::standard, 2190));
        store->cheese = store->db->products()->insert(plentiful("Queso chanco", ProductType::weighed, 9990));
        // Once the write-ahead log is checkpointed, the file is a whole database.
        store->db->connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        store->barePath = store->dir.filePath(QStringLiteral("bare.db"));
        if (!QFile::copy(path, store->barePath)) {
            throw std::runtime_error("cannot copy the store for the bare writes");
        }
    }
    return *store;
}

void check(sqlite3* connection, int resultCode, int expected = SQLITE_OK) {
    if (resultCode != expected) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A product line as the bare transaction prices it.
struct BareLine {
    std::string productId;
    std::string name;
    std::int64_t quantity = 0;
    std::int64_t price = 0;
    std::int64_t subtotal = 0;
    std::int64_t stockAfter = 0;
    const char* type = nullptr;
    const char* unit = nullptr;
};

// The rows a finalize writes for the benchmark's cart (a piece of bread, 250 g of cheese and a free
// line; card payment), written through the C API with statements prepared once, on a connection of its
// own to the file given.
class BareSale {
public:
    explicit BareSale(const QString& path) {
        check(_connection, sqlite3_open_v2(QFile::encodeName(path).constData(), &_connection,
                                           SQLITE_OPEN_READWRITE, nullptr));
        check(_connection, sqlite3_exec(_connection, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr));
        _readProduct =
            prepare("SELECT id, name, code, product_type, stock_unit, sale_price_pesos, stock_tracking, "
                    "stock_on_hand, stock_threshold, archived_at, created_at, updated_at FROM products "
                    "WHERE id = ? AND archived_at IS NULL LIMIT 1");
        _updateStock = prepare("UPDATE products SET stock_on_hand = ?, updated_at = ? "
                               "WHERE id = ? AND archived_at IS NULL AND stock_tracking = 1");
        _insertSale = prepare("INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, "
                              "cash_total_pesos, cash_rounding_delta_pesos, cash_received_pesos, "
                              "sale_number) VALUES (?, ?, 'card', ?, NULL, 0, NULL, "
                              "(SELECT coalesce(max(sale_number), 0) + 1 FROM sales))");
        _insertLine = prepare("INSERT INTO sale_lines (id, sale_id, line_order, kind, product_id, label, "
                              "product_code_snapshot, product_type_snapshot, stock_unit_snapshot, "
                              "quantity_normalized, unit_price_pesos, subtotal_pesos) "
                              "VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?)");
        _insertMovement =
            prepare("INSERT INTO stock_movements (id, product_id, product_name_snapshot, reason, "
                    "delta_normalized, stock_after_normalized, related_sale_id, note, occurred_at) "
                    "VALUES (?, ?, ?, 'sale', ?, ?, ?, NULL, ?)");
    }

    ~BareSale() {
        for (sqlite3_stmt* statement :
             {_readProduct, _updateStock, _insertSale, _insertLine, _insertMovement}) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(_connection);
    }
    BareSale(const BareSale&) = delete;
    BareSale& operator=(const BareSale&) = delete;

    void run(const Product& bread, const Product& cheese) {
        const std::string now = "2025-12-15T12:00:00.000Z";
        const std::string saleId = nextId();
        check(_connection, sqlite3_exec(_connection, "BEGIN", nullptr, nullptr, nullptr));
        const BareLine lines[2] = {
            readAndLower(bread.id().value().toStdString(), 1, now, "standard", "unit"),
            readAndLower(cheese.id().value().toStdString(), 250, now, "weighed", "gram"),
        };
        bindText(_insertSale, 1, saleId);
        bindText(_insertSale, 2, now);
        sqlite3_bind_int64(_insertSale, 3, lines[0].subtotal + lines[1].subtotal + 500);
        step(_insertSale);
        for (int order = 0; order < 3; ++order) {
            bindText(_insertLine, 1, nextId());
            bindText(_insertLine, 2, saleId);
            sqlite3_bind_int(_insertLine, 3, order);
            if (order < 2) {
                const BareLine& line = lines[order];
                sqlite3_bind_text(_insertLine, 4, "product", -1, SQLITE_STATIC);
                bindText(_insertLine, 5, line.productId);
                bindText(_insertLine, 6, line.name);
                sqlite3_bind_text(_insertLine, 7, line.type, -1, SQLITE_STATIC);
                sqlite3_bind_text(_insertLine, 8, line.unit, -1, SQLITE_STATIC);
                sqlite3_bind_int64(_insertLine, 9, line.quantity);
                sqlite3_bind_int64(_insertLine, 10, line.price);
                sqlite3_bind_int64(_insertLine, 11, line.subtotal);
            } else {
                sqlite3_bind_text(_insertLine, 4, "custom", -1, SQLITE_STATIC);
                for (int column = 5; column <= 10; ++column) {
                    sqlite3_bind_null(_insertLine, column);
                }
                sqlite3_bind_text(_insertLine, 6, "Varios", -1, SQLITE_STATIC);
                sqlite3_bind_int64(_insertLine, 11, 500);
            }
            step(_insertLine);
        }
        for (const BareLine& line : lines) {
            bindText(_insertMovement, 1, nextId());
            bindText(_insertMovement, 2, line.productId);
            bindText(_insertMovement, 3, line.name);
            sqlite3_bind_int64(_insertMovement, 4, -line.quantity);
            sqlite3_bind_int64(_insertMovement, 5, line.stockAfter);
            bindText(_insertMovement, 6, saleId);
            bindText(_insertMovement, 7, now);
            step(_insertMovement);
        }
        check(_connection, sqlite3_exec(_connection, "COMMIT", nullptr, nullptr, nullptr));
    }

private:
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        check(_connection, sqlite3_prepare_v2(_connection, sql, -1, &statement, nullptr));
        return statement;
    }

    void step(sqlite3_stmt* statement) {
        check(_connection, sqlite3_step(statement), SQLITE_DONE);
        sqlite3_reset(statement);
    }

    // Unique across every run over the same store.
    static std::string nextId() {
        static long counter = 0;
        return "bare-" + std::to_string(++counter) + "-0000-4000-8000-000000000000";
    }

    BareLine readAndLower(const std::string& productId, std::int64_t quantity, const std::string& now,
                          const char* type, const char* unit) {
        bindText(_readProduct, 1, productId);
        check(_connection, sqlite3_step(_readProduct), SQLITE_ROW);
        const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(_readProduct, 1)),
                               static_cast<std::size_t>(sqlite3_column_bytes(_readProduct, 1)));
        const std::int64_t price = sqlite3_column_int64(_readProduct, 5);
        const std::int64_t stockAfter = sqlite3_column_int64(_readProduct, 7) - quantity;
        sqlite3_reset(_readProduct);
        sqlite3_bind_int64(_updateStock, 1, stockAfter);
        bindText(_updateStock, 2, now);
        bindText(_updateStock, 3, productId);
        step(_updateStock);
        const std::int64_t subtotal =
            std::string_view(type) == "weighed" ? (quantity * price + 500) / 1000 : quantity * price;
        return {productId, name, quantity, price, subtotal, stockAfter, type, unit};
    }

    sqlite3* _connection = nullptr;
    sqlite3_stmt* _readProduct = nullptr;
    sqlite3_stmt* _updateStock = nullptr;
    sqlite3_stmt* _insertSale = nullptr;
    sqlite3_stmt* _insertLine = nullptr;
    sqlite3_stmt* _insertMovement = nullptr;
};

// Every sale and every line, as a full read takes them.
const std::vector<std::string> allSalesQueries{
    "SELECT id, occurred_at, payment_method, gross_total_pesos, cash_total_pesos, cash_rounding_delta_pesos, "
    "cash_received_pesos, cancelled_at, cancellation_stock_mode FROM sales ORDER BY occurred_at DESC",
    "SELECT id, sale_id, line_order, kind, product_id, label, product_code_snapshot, product_type_snapshot, "
    "stock_unit_snapshot, quantity_normalized, unit_price_pesos, subtotal_pesos FROM sale_lines"};

void FinalizeAndReload(benchmark::State& state) {
    BenchStore& store = storeWith(static_cast<int>(state.range(0)));
    MinimarketSalesController controller(*store.db);
    BareSale bareWrite(store.barePath);
    BareReads bareRead(store.db->connection().getHandle(), allSalesQueries);
    QCoro::waitFor(controller.loadSales());

    // The first notification of a successful finalize is the cart emptying, after the sale was stored.
    SteadyClock::time_point saleStored;
    bool awaitingSale = false;
    QObject::connect(&controller, &MinimarketSalesController::changed, &controller, [&] {
        if (awaitingSale) {
            saleStored = SteadyClock::now();
            awaitingSale = false;
        }
    });

    double finalizeSeconds = 0;
    double reloadSeconds = 0;
    double bareWriteSeconds = 0;
    double bareReadSeconds = 0;
    for (auto _ : state) {
        controller.addProduct(*store.bread, 1);
        controller.addProduct(*store.cheese, 250);
        controller.addCustomLine(QStringLiteral("Varios"), 500);
        awaitingSale = true;
        const auto start = SteadyClock::now();
        if (!QCoro::waitFor(controller.finalize(PaymentMethod::card))) {
            state.SkipWithError(controller.errorMessage().value_or(QString()).toStdString().c_str());
            break;
        }
        const auto finished = SteadyClock::now();
        bareWrite.run(*store.bread, *store.cheese);
        const auto written = SteadyClock::now();
        benchmark::DoNotOptimize(bareRead.run());
        const auto read = SteadyClock::now();

        state.SetIterationTime(secondsBetween(start, finished));
        finalizeSeconds += secondsBetween(start, finished);
        reloadSeconds += secondsBetween(saleStored, finished);
        bareWriteSeconds += secondsBetween(finished, written);
        bareReadSeconds += secondsBetween(written, read);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["sales"] = static_cast<double>(controller.sales().size());
    state.counters["reload_share"] = reloadSeconds / finalizeSeconds;
    state.counters["bare_write_ms"] = bareWriteSeconds / iterations * 1000;
    state.counters["bare_read_ms"] = bareReadSeconds / iterations * 1000;
    state.counters["ratio"] = finalizeSeconds / bareWriteSeconds;
}

} // namespace

BENCHMARK(FinalizeAndReload)
    ->Arg(100000)
    ->Arg(1000000)
    ->MinTime(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
