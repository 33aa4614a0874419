#include "minimarket/application/use_cases/adjust_stock.h"
#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/power_cut_vfs.h"
#include "support/store_test_data.h"

#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// What one unit of work committed, once its call returned.
struct Commit {
    enum class Kind { sale, cancellation, adjustment } kind;
    QString id; // the sale's, or the movement's
};

// The disk as a cut at some moment left it, and how many commits had returned by then.
struct Picture {
    QString folder;
    std::size_t returned = 0;
};

// Random sales (one to three lines, some of them free amounts), cancellations of earlier sales and stock
// corrections, through the use cases on a store opened as the program opens it.
class Shop {
public:
    Shop(const QString& path, const char* settings, std::mt19937& random)
        : _store(SqliteMinimarketDatabase::open(path))
        , _random(random) {
        // The log is copied into the file every 50 pages rather than 1000: more cuts fall on a
        // checkpoint, and the pictures stay small.
        _store->connection().exec("PRAGMA wal_autocheckpoint = 50");
        if (settings != nullptr) {
            _store->connection().exec(settings);
        }
        for (const char* name : {"Leche", "Pan", "Queso", "Arroz"}) {
            products.push_back(seedProduct(*_store, ProductSeed(name).price(1000).stock(1'000'000)));
        }
    }

    void doSomething() {
        const unsigned roll = _random() % 10;
        if (roll < 6 || _sales.empty()) {
            sell();
        } else if (roll < 8) {
            cancel();
        } else {
            adjust();
        }
    }

    // Closes the store; what its closing writes is not pictured.
    void close() { _store.reset(); }

    std::vector<Commit> committed;
    std::map<QString, std::size_t> lineCounts; // of every sale that was sold
    std::vector<Product> products;

private:
    void sell() {
        FinalizeSaleInput input;
        input.paymentMethod = PaymentMethod::card;
        const unsigned lines = 1 + _random() % 3;
        for (unsigned i = 0; i < lines; ++i) {
            if (_random() % 4 == 0) {
                input.customLines.push_back({.label = QStringLiteral("Varios"), .amountPesos = 500});
            } else {
                input.productLines.push_back({.productId = products[_random() % products.size()].id(),
                                              .quantity = static_cast<std::int64_t>(1 + _random() % 3)});
            }
        }
        const Sale sale = FinalizeSale(_store->unitOfWork(), IdGenerator(), Clock()).call(input);
        lineCounts[sale.id().value()] = lines;
        _sales.push_back(sale.id());
        committed.push_back({Commit::Kind::sale, sale.id().value()});
    }

    void cancel() {
        const SaleId id = _sales[_random() % _sales.size()];
        const auto mode = _random() % 2 == 0 ? CancellationStockMode::restored : CancellationStockMode::kept;
        try {
            CancelSale(_store->unitOfWork(), IdGenerator(), Clock()).call({.saleId = id, .stockMode = mode});
        } catch (const SaleAlreadyCancelledException&) {
            return;
        }
        committed.push_back({Commit::Kind::cancellation, id.value()});
    }

    void adjust() {
        const StockMovement movement = AdjustStock(_store->unitOfWork(), IdGenerator(), Clock())
                                           .call({.productId = products[_random() % products.size()].id(),
                                                  .delta = 5,
                                                  .reason = StockMovementReason::replenishment,
                                                  .note = {}});
        committed.push_back({Commit::Kind::adjustment, movement.id()});
    }

    std::unique_ptr<SqliteMinimarketDatabase> _store;
    std::mt19937& _random;
    std::vector<SaleId> _sales;
};

std::int64_t count(SQLite::Database& db, const char* sql, const QString& parameter = {}) {
    SQLite::Statement query(db, sql);
    if (!parameter.isNull()) {
        query.bind(1, parameter.toStdString());
    }
    query.executeStep();
    return query.getColumn(0).getInt64();
}

// How many of the commits that had returned the picture lost; it fails the test where the store is not
// whole: broken pages or keys, a sale without all its lines, stock that its movements do not explain.
std::size_t lostCommits(const Picture& picture, const Shop& shop, const std::string& what) {
    SQLite::Database db(QDir(picture.folder).filePath(QStringLiteral("brenlo_minimarket.db")).toStdString(),
                        SQLite::OPEN_READWRITE);
    // Opening it recovers what the cut left (a log to replay, a journal to roll back); nothing is synced.
    db.exec("PRAGMA synchronous = OFF");
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok") << what;
    EXPECT_EQ(count(db, "SELECT count(*) FROM pragma_foreign_key_check"), 0) << what;

    SQLite::Statement sales(db, "SELECT s.id, (SELECT count(*) FROM sale_lines l WHERE l.sale_id = s.id) "
                                "FROM sales s");
    while (sales.executeStep()) {
        const QString id = QString::fromStdString(sales.getColumn(0).getString());
        const auto sold = shop.lineCounts.find(id);
        const std::size_t lines = sold == shop.lineCounts.end() ? 0 : sold->second;
        EXPECT_EQ(static_cast<std::size_t>(sales.getColumn(1).getInt64()), lines)
            << what << ": sale " << id.toStdString();
    }
    SQLite::Statement stock(db,
                            "SELECT p.stock_on_hand - 1000000 - (SELECT coalesce(sum(m.delta_normalized), 0) "
                            "FROM stock_movements m WHERE m.product_id = p.id) FROM products p");
    while (stock.executeStep()) {
        EXPECT_EQ(stock.getColumn(0).getInt64(), 0) << what;
    }

    std::size_t lost = 0;
    for (std::size_t i = 0; i < picture.returned; ++i) {
        const Commit& commit = shop.committed[i];
        const char* sql = commit.kind == Commit::Kind::sale ? "SELECT count(*) FROM sales WHERE id = ?"
                          : commit.kind == Commit::Kind::cancellation
                              ? "SELECT count(*) FROM sales WHERE id = ? AND cancelled_at IS NOT NULL"
                              : "SELECT count(*) FROM stock_movements WHERE id = ?";
        lost += count(db, sql, commit.id) == 0 ? 1 : 0;
    }
    return lost;
}

TEST(Durability, ACommitThatReturnedSurvivesAKilledProcessAndAPowerCut) {
    struct Case {
        const char* what;
        const char* settings; // after the store opened
        PowerCutVfs::Cut cut;
        bool losesCommits;
    };
    const Case cases[] = {
        {"the store as it opens, its process killed", nullptr, PowerCutVfs::Cut::processKill, false},
        {"the store as it opens, the power cut", nullptr, PowerCutVfs::Cut::powerCut, false},
        // Shows that the pictures do catch a lost commit.
        {"a log synced only at its checkpoints, the power cut", "PRAGMA synchronous = NORMAL",
         PowerCutVfs::Cut::powerCut, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        std::mt19937 random(1200);
        std::vector<Picture> pictures;
        std::optional<Shop> shop;
        {
            PowerCutVfs vfs;
            shop.emplace(dir.filePath(QStringLiteral("brenlo_minimarket.db")), c.settings, random);
            vfs.beforeOperation = [&] {
                if (random() % 6 != 0) {
                    return;
                }
                const QString folder = dir.filePath(QString::number(pictures.size()));
                QDir().mkpath(folder);
                vfs.writeDiskAfter(c.cut, folder, random);
                pictures.push_back({folder, shop->committed.size()});
            };
            for (int i = 0; i < 120; ++i) {
                shop->doSomething();
            }
            vfs.beforeOperation = nullptr;
            shop->close();
        }
        ASSERT_GT(pictures.size(), 100U) << c.what;
        std::size_t lost = 0;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            lost += lostCommits(pictures[i], *shop, std::string(c.what) + ", picture " + std::to_string(i));
        }
        EXPECT_EQ(lost > 0, c.losesCommits) << c.what << ": " << lost << " commits lost";
    }
}

} // namespace
