/*
 * Checks that the store's list of active products, which it keeps between calls, stays equal to
 * what a newly opened store reads from the same file. Each case of the main test lists the
 * products once, makes one change and lists them again, comparing the content and counting the
 * full reads that were needed. The other tests cover what callers see of a kept list: whether its
 * layout stays the same after a change, and how a row that cannot be read fails it.
 */
#include "minimarket/application/use_cases/adjust_stock.h"
#include "minimarket/application/use_cases/archive_product.h"
#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/update_product.h"
#include "support/statements_run.h"
#include "support/temp_store.h"
#include "support/test_values.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns products into text, so that lists from two stores can be compared and a failure prints the
// products that differ.
std::vector<std::string> described(const ProductList& products) {
    std::vector<std::string> result;
    for (const Product& product : products) {
        result.push_back(describe(product).toStdString());
    }
    return result;
}

// A type of its own, so that EXPECT_THROW proves the body's own exception came out of the unit of
// work and not an error from the database.
class BodyFailed : public std::runtime_error {
public:
    BodyFailed()
        : std::runtime_error("body failed") {}
};

// Three products, two of them tracked; each case lists the catalogue once before its change.
struct CatalogueStore : TempStore {
    // Rice and coffee start above their thresholds, 10 over 3 and 8 over 5, so a case can push
    // either one down to its threshold or below. Sugar is not tracked and has no stock figure at
    // all.
    CatalogueStore() {
        ProductFields rice = productFields(QStringLiteral("Arroz"));
        rice.stockOnHand = 10;
        rice.stockThreshold = 3;
        ProductFields sugar = productFields(QStringLiteral("azúcar"));
        sugar.stockTracking = false;
        sugar.stockOnHand = std::nullopt;
        ProductFields coffee = productFields(QStringLiteral("Café"));
        coffee.stockOnHand = 8;
        coffee.stockThreshold = 5;
        coffee.code = ProductCode(QStringLiteral("780"));
        for (const ProductFields& fields : {rice, sugar, coffee}) {
            products.push_back(db->products()->insert(Product(fields)));
        }
    }

    // These are the products as they were inserted; later changes in the store do not reach them,
    // so their stock figures go stale after a sale.
    const Product& rice() const { return products[0]; }
    const Product& coffee() const { return products[2]; }

    Sale sell(const Product& product, std::int64_t units) {
        return FinalizeSale(db->unitOfWork(), IdGenerator(), Clock())
            .call({.productLines = {{.productId = product.id(), .quantity = units}},
                   .customLines = {},
                   .paymentMethod = PaymentMethod::card,
                   .cashReceivedPesos = std::nullopt});
    }

    void adjust(const Product& product, std::int64_t delta) {
        AdjustStock(db->unitOfWork(), IdGenerator(), Clock())
            .call({.productId = product.id(),
                   .delta = delta,
                   .reason = StockMovementReason::correction,
                   .note = QString()});
    }

    // The update takes the whole product, so the code, price and threshold are passed on as they
    // were inserted and the name is what changes.
    void rename(const Product& product, const QString& name) {
        UpdateProduct(db->unitOfWork(), IdGenerator(), Clock())
            .call({.productId = product.id(),
                   .name = name,
                   .code = product.code() ? std::optional<QString>(product.code()->value()) : std::nullopt,
                   .salePricePesos = product.salePrice().pesos,
                   .stockThreshold = product.stockThreshold(),
                   .categoryIds = {},
                   .stockTracking = std::nullopt,
                   .countedStock = std::nullopt});
    }

    // What a store opened afresh on the same file lists.
    std::pair<std::vector<std::string>, std::vector<std::string>> fresh() {
        auto store = SqliteMinimarketDatabase::open(path());
        return {described(store->products()->listActive()),
                described(store->products()->listReplenishmentCandidates())};
    }

    std::vector<Product> products;
};

struct Change {
    const char* what;
    std::function<void(CatalogueStore&)> change;
    bool fullRead; // whether the next list must come from a full read
};

TEST(ActiveProducts, ListAfterAChangeIsWhatAFreshReadGives) {
    // The flag separates two kinds of change. Stock, code, price and threshold can be brought into
    // the kept list without a full read, and so can a new product that is archived already, as it
    // is not listed. A new name, an archived product and a new active one each need a full read.
    const Change changes[] = {
        {"nothing", [](CatalogueStore&) {}, false},
        {"a sale", [](CatalogueStore& s) { s.sell(s.coffee(), 4); }, false},
        {"a sale of the whole stock", [](CatalogueStore& s) { s.sell(s.rice(), 10); }, false},
        {"a sale and its cancellation giving the stock back",
         [](CatalogueStore& s) {
             const Sale sale = s.sell(s.coffee(), 4);
             CancelSale(s->unitOfWork(), IdGenerator(), Clock())
                 .call({.saleId = sale.id(), .stockMode = CancellationStockMode::restored});
         },
         false},
        {"a stock adjustment", [](CatalogueStore& s) { s.adjust(s.rice(), -9); }, false},
        {"a stock change written as plain SQL on the store's connection",
         [](CatalogueStore& s) {
             // Goes around the use cases, so the store has to notice the write on its connection
             // and cannot rely on being told by them.
             s->connection().exec("UPDATE products SET stock_on_hand = 1 WHERE stock_tracking = 1");
         },
         false},
        {"a renamed product", [](CatalogueStore& s) { s.rename(s.rice(), QStringLiteral("Zapallo")); }, true},
        {"a product under a new code",
         [](CatalogueStore& s) {
             UpdateProduct(s->unitOfWork(), IdGenerator(), Clock())
                 .call({.productId = s.coffee().id(),
                        .name = s.coffee().name(),
                        .code = QStringLiteral("781"),
                        .salePricePesos = 990,
                        .stockThreshold = 9,
                        .categoryIds = {},
                        .stockTracking = std::nullopt,
                        .countedStock = std::nullopt});
         },
         false},
        {"an archived product",
         [](CatalogueStore& s) { ArchiveProduct(s->unitOfWork(), Clock()).call(s.rice().id()); }, true},
        {"a new product",
         [](CatalogueStore& s) { s->products()->insert(makeProduct(QStringLiteral("Aceite"))); }, true},
        {"a new product, archived from the start",
         [](CatalogueStore& s) {
             ProductFields archived = productFields(QStringLiteral("Aceite"));
             archived.archived = true;
             s->products()->insert(Product(archived));
         },
         false},
        // Rolled back, the file is as it was, and so is the list.
        {"a unit of work that changed stock and added a product, then rolled back",
         [](CatalogueStore& s) {
             EXPECT_THROW(s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 tx.products.updateStock(s.coffee().id(), -3);
                 tx.products.insert(makeProduct(QStringLiteral("Aceite")));
                 throw BodyFailed();
             }),
                          BodyFailed);
         },
         false},
        {"a list read inside a unit of work that then rolled back",
         [](CatalogueStore& s) {
             // Inside the unit of work the list shows the uncommitted product, 4 instead of 3.
             // That list must not be kept once the work is rolled back, or the next one would
             // still contain it.
             EXPECT_THROW(s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 tx.products.updateStock(s.coffee().id(), -3);
                 tx.products.insert(makeProduct(QStringLiteral("Aceite")));
                 EXPECT_EQ(tx.products.listActive().size(), 4u);
                 EXPECT_EQ(tx.products.listReplenishmentCandidates().size(), 1u);
                 throw BodyFailed();
             }),
                          BodyFailed);
         },
         false},
        {"a stock change by another connection",
         [](CatalogueStore& s) {
             // The store's own connection does not make this write and cannot tell which rows it
             // touched, hence the full read. The other connection closes at the end of the lambda,
             // before the list is read again.
             SQLite::Database other(s.path().toStdString(), SQLite::OPEN_READWRITE);
             other.exec("UPDATE products SET stock_on_hand = 0 WHERE stock_tracking = 1");
         },
         true},
        {"more written rows than are worth reading one by one",
         [](CatalogueStore& s) {
             // Each statement writes the two tracked rows, which makes 2002 writes on two rows.
             // That a full read is expected shows that the writes are counted and not the distinct
             // rows.
             for (int i = 0; i < 1001; ++i) {
                 s->connection().exec("UPDATE products SET stock_on_hand = stock_on_hand - 1"
                                      " WHERE stock_tracking = 1");
             }
         },
         true},
    };

    for (const Change& change : changes) {
        CatalogueStore store;
        // Fills the kept list before the change; without this call the next list would be a first
        // read, and nothing could have gone stale.
        store->products()->listActive();
        change.change(store);

        // Has to start after the change and before the two lists, so that it counts just the reads
        // they cause. The reads of the fresh store run on another connection and are not counted.
        // One full read must serve both lists.
        const StatementsRun fullReads(store->connection(), "rowid FROM products WHERE archived_at IS NULL");
        const ProductList listed = store->products()->listActive();
        const ProductList candidates = store->products()->listReplenishmentCandidates();
        const auto [freshList, freshCandidates] = store.fresh();
        EXPECT_EQ(described(listed), freshList) << change.what;
        EXPECT_EQ(described(candidates), freshCandidates) << change.what;
        EXPECT_EQ(fullReads.count(), change.fullRead ? 1 : 0) << change.what;
        // Whichever way it came, the list is now kept and handed out as it is.
        EXPECT_TRUE(store->products()->listActive().isSameAs(listed)) << change.what;
    }
}

// A new stock keeps the list's layout, so that the screens only repaint; nothing written keeps the list.
TEST(ActiveProducts, AChangeOfStockKeepsTheLayoutOfTheList) {
    CatalogueStore store;
    const ProductList before = store->products()->listActive();
    EXPECT_TRUE(store->products()->listActive().isSameAs(before));

    store.sell(store.coffee(), 1);
    const ProductList sold = store->products()->listActive();
    EXPECT_FALSE(sold.isSameAs(before));
    EXPECT_TRUE(sold.hasSameLayoutAs(before));
    EXPECT_EQ(sold[2].stockOnHand(), 7);
    // A list already handed out is a snapshot: it still shows 8 after the sale brought the new
    // list to 7.
    EXPECT_EQ(before[2].stockOnHand(), 8);

    store.rename(store.coffee(), QStringLiteral("Café molido"));
    EXPECT_FALSE(store->products()->listActive().hasSameLayoutAs(sold));
}

// A row that no longer maps to a product fails the list, kept or not, until it is mended.
TEST(ActiveProducts, AnUnmappableRowFailsEveryListUntilItIsMended) {
    CatalogueStore store;
    store->products()->listActive();
    // Lets the next statement store a unit that the table's own check would otherwise refuse.
    store->connection().exec("PRAGMA ignore_check_constraints = ON");
    store->connection().exec("UPDATE products SET stock_unit = 'kg' WHERE name = 'Café'");
    EXPECT_THROW(store->products()->listActive(), std::exception);
    // Asked a second time, because the first failure must not leave behind an old or half-updated
    // list that is then taken for current.
    EXPECT_THROW(store->products()->listActive(), std::exception);
    store->connection().exec("UPDATE products SET stock_unit = 'unit' WHERE name = 'Café'");
    // After the mending the list must recover by itself, on the same open store.
    EXPECT_EQ(described(store->products()->listActive()), store.fresh().first);
}

} // namespace
