/*
 * Simulates a process kill at many points while goods are being received, and checks what each cut
 * leaves on disk. A hook in the VFS writes pictures of the files before randomly chosen
 * operations, and history records the store after each reception that returned. Once the store is
 * closed, receptionsWhole opens each picture as an ordinary database and measures it against that
 * history, so the store, the hook and the pictures have to be used in that order.
 */
#include "minimarket/application/use_cases/receive_goods.h"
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

constexpr std::int64_t initialStock = 100;

// The store as one reception after another left it: which receptions, and every product's cost.
struct AfterReception {
    QString id;
    std::size_t lines = 0;
    std::map<QString, std::optional<std::int64_t>> costs; // by product identifier
};

std::int64_t count(SQLite::Database& db, const char* sql, const QString& parameter = {}) {
    SQLite::Statement query(db, sql);
    // A null string means that the query has no parameter; an empty one would still be bound.
    if (!parameter.isNull()) {
        query.bind(1, parameter.toStdString());
    }
    query.executeStep();
    return query.getColumn(0).getInt64();
}

// Checks that the picture holds the first k receptions whole and nothing of the others, with the costs
// and stock they left; gives k.
std::size_t receptionsWhole(const QString& folder, const std::vector<AfterReception>& history,
                            const std::string& what) {
    // Read-write, because SQLite may have to roll back or replay what the cut left beside the file
    // before it can read it.
    SQLite::Database db(QDir(folder).filePath(QStringLiteral("brenlo_minimarket.db")).toStdString(),
                        SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous = OFF");
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok") << what;
    EXPECT_EQ(count(db, "SELECT count(*) FROM pragma_foreign_key_check"), 0) << what;

    // Counts from the oldest and stops at the first gap. The total below then rules out a later
    // one: receptions 1, 2 and 4 would give present 2 but three rows.
    std::size_t present = 0;
    while (present < history.size() &&
           count(db, "SELECT count(*) FROM receptions WHERE id = ?", history[present].id) == 1) {
        ++present;
    }
    EXPECT_EQ(count(db, "SELECT count(*) FROM receptions"), std::int64_t(present)) << what;
    for (std::size_t i = 0; i < present; ++i) {
        const AfterReception& reception = history[i];
        EXPECT_EQ(count(db, "SELECT count(*) FROM reception_lines WHERE reception_id = ?", reception.id),
                  std::int64_t(reception.lines))
            << what;
        // A product drawn twice in one reception still needs a movement for each of its lines.
        EXPECT_EQ(
            count(db, "SELECT count(*) FROM stock_movements WHERE related_reception_id = ?", reception.id),
            std::int64_t(reception.lines))
            << what;
    }
    // Stock is what the movements explain; costs are what the last reception present left.
    SQLite::Statement products(db, "SELECT p.id, p.cost_pesos, p.stock_on_hand - (SELECT"
                                   " coalesce(sum(m.delta_normalized), 0) FROM stock_movements m WHERE"
                                   " m.product_id = p.id) FROM products p");
    while (products.executeStep()) {
        const QString id = QString::fromStdString(products.getColumn(0).getString());
        const std::optional<std::int64_t> cost =
            products.getColumn(1).isNull() ? std::nullopt : std::optional(products.getColumn(1).getInt64());
        // Each entry holds the costs of all products so far, so three receptions present are
        // checked against history[2] alone; with none present no product has a cost yet.
        const std::optional<std::int64_t> expected =
            present == 0 ? std::nullopt : history[present - 1].costs.at(id);
        EXPECT_EQ(cost, expected) << what;
        EXPECT_EQ(products.getColumn(2).getInt64(), initialStock) << what;
    }
    return present;
}

TEST(ReceptionDurability, AReceptionCutShortByAKillIsThereWholeOrNotAtAll) {
    QTemporaryDir dir;
    // One generator feeds the hook, the pictures and the inputs, so a different number of file
    // operations also changes the receptions that follow.
    std::mt19937 random(2222);
    std::vector<std::pair<QString, std::size_t>> pictures; // folder, receptions returned by then
    std::vector<AfterReception> history;
    {
        // Declared before the store, so it is destroyed after it.
        PowerCutVfs vfs;
        auto store = SqliteMinimarketDatabase::open(dir.filePath(QStringLiteral("brenlo_minimarket.db")));
        std::vector<Product> products;
        for (int i = 0; i < 12; ++i) {
            products.push_back(
                seedProduct(*store, ProductSeed(QStringLiteral("Producto %1").arg(i))
                                        .stock(initialStock)
                                        .type(i % 3 == 0 ? ProductType::weighed : ProductType::standard)));
        }
        ReceiveGoods receiveGoods(store->unitOfWork(), IdGenerator(), Clock());
        // Set after seeding, so that the cuts fall in the receptions and not in the setup.
        vfs.beforeOperation = [&] {
            if (random() % 3 != 0) {
                return;
            }
            const QString folder = dir.filePath(QString::number(pictures.size()));
            QDir().mkpath(folder);
            vfs.writeDiskAfter(PowerCutVfs::Cut::processKill, folder, random);
            pictures.emplace_back(folder, history.size());
        };
        for (int i = 0; i < 15; ++i) {
            ReceiveGoodsInput input{.supplier = QStringLiteral("Distribuidora"), .lines = {}};
            const std::size_t lines = 1 + random() % 8;
            for (std::size_t line = 0; line < lines; ++line) {
                input.lines.push_back({.productId = products[random() % products.size()].id(),
                                       .quantity = static_cast<std::int64_t>(1 + random() % 50),
                                       .unitCostPesos = static_cast<std::int64_t>(random() % 3000)});
            }
            const Reception reception = receiveGoods.call(input);
            AfterReception after{reception.id(), lines, {}};
            for (const Product& product : products) {
                // If the hook runs during this read, the reception is stored but not yet in
                // history; the bound of returned + 1 covers that too.
                after.costs[product.id().value()] = storedCost(*store, product.id());
            }
            history.push_back(after);
        }
        vfs.beforeOperation = nullptr;
    }
    // Without enough pictures the loop below would pass while checking little.
    ASSERT_GT(pictures.size(), 30U);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& [folder, returned] = pictures[i];
        const std::size_t present = receptionsWhole(folder, history, "picture " + std::to_string(i));
        // What had returned is there; at most the one being written besides.
        EXPECT_GE(present, returned) << "picture " << i;
        EXPECT_LE(present, returned + 1) << "picture " << i;
    }
}

} // namespace
