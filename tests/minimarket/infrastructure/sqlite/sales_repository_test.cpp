#include "minimarket/domain/errors.h"
#include "support/temp_store.h"
#include "support/test_values.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace std::chrono;

struct SalesStore : TempStore {
    SalesStore() {
        ProductFields palta = productFields(QStringLiteral("Palta Hass"));
        palta.code = ProductCode(QStringLiteral("7801"));
        palta.type = ProductType::weighed;
        palta.stockUnit = StockUnit::gram;
        palta.salePrice = Money{5990};
        palta.stockOnHand = 5000;
        avocado = db->products()->insert(Product(palta));
        bread = db->products()->insert(makeProduct(QStringLiteral("Marraqueta")));
    }

    std::optional<Product> avocado;
    std::optional<Product> bread;
};

QStringList described(const std::vector<Sale>& sales) {
    QStringList result;
    for (const Sale& sale : sales) {
        result << describe(sale);
    }
    return result;
}

TEST(SalesRepository, StoredSaleReadsBackWithItsLinesInOrder) {
    SalesStore store;
    Sale cash = makeSale({productLine(*store.avocado, 250), customLine(QStringLiteral("Bolsa"), 50),
                          productLine(*store.bread, 3)},
                         instantAt("2024-03-05T14:07:09.123456Z"));
    SaleFields withChange = cash.fields();
    withChange.cashReceivedPesos = 10000;
    const Sale card = makeSale({customLine(QStringLiteral("  Recarga  "), 2000)},
                               instantAt("2024-03-05T15:00:00Z"), PaymentMethod::card);

    for (const Sale& sale : {Sale(withChange), card}) {
        store->sales()->insertSale(sale);
        const auto stored = store->sales()->getById(sale.id());
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(describe(*stored), describe(sale));
    }
    EXPECT_EQ(store->sales()->getById(SaleId(QStringLiteral("no-such-sale"))), std::nullopt);
}

TEST(SalesRepository, LinesFollowTheirOrderWhateverOrderTheyWereWrittenIn) {
    SalesStore store;
    const Sale sale =
        makeSale({customLine(QStringLiteral("primera"), 10), customLine(QStringLiteral("segunda"), 20),
                  customLine(QStringLiteral("tercera"), 30)},
                 instantAt("2024-03-05T14:00:00Z"));
    store->sales()->insertSale(sale);
    // Write the rows again, last line first.
    store->connection().exec("CREATE TEMP TABLE copy AS SELECT * FROM sale_lines;"
                             "DELETE FROM sale_lines;"
                             "INSERT INTO sale_lines SELECT * FROM copy ORDER BY line_order DESC;");

    const QStringList expected{describe(sale)};
    EXPECT_EQ(describe(*store->sales()->getById(sale.id())), expected.front());
    EXPECT_EQ(described(store->sales()->listRecent()), expected);
}

TEST(SalesRepository, ListRecentGivesWhatReadingEachSaleGivesNewestFirst) {
    SalesStore store;
    std::mt19937 random(7);
    std::vector<Sale> sales;
    for (int i = 0; i < 40; ++i) {
        std::vector<SaleLine> lines;
        const int lineCount = 1 + i % 4;
        for (int j = 0; j < lineCount; ++j) {
            lines.push_back(j % 2 == 0 ? productLine(*store.bread, 1 + j)
                                       : productLine(*store.avocado, 100 * j + 7));
        }
        const Instant when =
            instantAt("2024-01-01T00:00:00Z") + minutes(random() % 100000) + microseconds(i % 3);
        sales.push_back(
            makeSale(std::move(lines), when, i % 3 == 0 ? PaymentMethod::transfer : PaymentMethod::cash));
    }
    // Two sales at the same moment.
    sales.push_back(makeSale({customLine(QStringLiteral("igual"), 5)}, sales.front().occurredAt()));
    std::shuffle(sales.begin(), sales.end(), random);
    store->unitOfWork()->run([&](MinimarketTransaction& tx) {
        for (const Sale& sale : sales) {
            tx.sales.insertSale(sale);
        }
    });

    QStringList perSale;
    SQLite::Statement ids(store->connection(), "SELECT id FROM sales ORDER BY occurred_at DESC");
    while (ids.executeStep()) {
        perSale << describe(
            *store->sales()->getById(SaleId(QString::fromStdString(ids.getColumn(0).getString()))));
    }
    const std::vector<Sale> recent = store->sales()->listRecent();
    EXPECT_EQ(described(recent), perSale);
    ASSERT_EQ(recent.size(), sales.size());
    for (std::size_t i = 1; i < recent.size(); ++i) {
        EXPECT_GE(recent[i - 1].occurredAt(), recent[i].occurredAt());
    }
}

TEST(SalesRepository, UpdateSaleStoresOnlyTheCancellation) {
    SalesStore store;
    const Sale sale = makeSale({productLine(*store.bread, 2)}, instantAt("2024-03-05T14:00:00Z"));
    store->sales()->insertSale(sale);
    SaleFields cancelled = sale.fields();
    cancelled.cancelledAt = instantAt("2024-03-05T18:30:00.5Z");
    cancelled.cancellationStockMode = CancellationStockMode::restored;
    // Fields that updateSale does not write keep their stored values.
    cancelled.grossTotalPesos = 1;

    store->sales()->updateSale(Sale(cancelled));

    SaleFields expected = cancelled;
    expected.grossTotalPesos = sale.grossTotalPesos();
    EXPECT_EQ(describe(*store->sales()->getById(sale.id())), describe(Sale(expected)));
}

TEST(SalesRepository, UpdateSaleOfAnUnknownSaleFails) {
    SalesStore store;
    const Sale unknown = makeSale({customLine(QStringLiteral("x"), 1)}, instantAt("2024-03-05T14:00:00Z"));
    try {
        store->sales()->updateSale(unknown);
        FAIL() << "updated a sale that is not stored";
    } catch (const StateError& error) {
        EXPECT_EQ(error.what(), "Sale update failed for " + unknown.id().value().toStdString());
    }
}

// A stored row that does not map to an entity fails the whole read.
struct BrokenRow {
    const char* what;
    const char* sql; // ?1 is the identifier of the sale to break
    const char* message;
};

TEST(SalesRepository, UnmappableRowFailsTheWholeRead) {
    const BrokenRow cases[] = {
        {"unknown payment method",
         "UPDATE sales SET payment_method = 'cheque', cash_total_pesos = NULL WHERE id = ?1",
         "Unknown PaymentMethod name: cheque"},
        {"unknown stock mode",
         "UPDATE sales SET cancelled_at = '2024-03-05T20:00:00Z', cancellation_stock_mode = 'lost' WHERE id "
         "= ?1",
         "Unknown CancellationStockMode name: lost"},
        {"unknown line kind", "UPDATE sale_lines SET kind = 'discount' WHERE sale_id = ?1",
         "Unknown SaleLineKind name: discount"},
        {"unknown type snapshot", "UPDATE sale_lines SET product_type_snapshot = 'bulk' WHERE sale_id = ?1",
         "Unknown ProductType name: bulk"},
        {"unreadable time", "UPDATE sales SET occurred_at = 'ayer' WHERE id = ?1",
         "Invalid time stamp: 'ayer'"},
        {"unreadable cancellation time",
         "UPDATE sales SET cancelled_at = '2024-02-30T00:00:00Z', cancellation_stock_mode = 'kept' WHERE id "
         "= ?1",
         "Invalid time stamp: '2024-02-30T00:00:00Z'"},
        {"missing type snapshot", "UPDATE sale_lines SET product_type_snapshot = NULL WHERE sale_id = ?1",
         "Column product_type_snapshot is NULL where a value is required"},
        {"text for an amount", "UPDATE sales SET gross_total_pesos = 'mucho' WHERE id = ?1",
         "Column gross_total_pesos holds a value of the wrong type"},
        {"real for a quantity", "UPDATE sale_lines SET quantity_normalized = 1.5 WHERE sale_id = ?1",
         "Column quantity_normalized holds a value of the wrong type"},
        {"cancelled without mode", "UPDATE sales SET cancelled_at = '2024-03-05T20:00:00Z' WHERE id = ?1",
         "Cancelled sales require a stock mode"},
        {"blank label", "UPDATE sale_lines SET label = '   ' WHERE sale_id = ?1",
         "Product line label is required"},
        {"blank code snapshot", "UPDATE sale_lines SET product_code_snapshot = ' ' WHERE sale_id = ?1",
         "Product code cannot be empty"},
        {"sale without lines", "DELETE FROM sale_lines WHERE sale_id = ?1",
         "Sale requires at least one line"},
    };

    for (const BrokenRow& broken : cases) {
        SalesStore store;
        const Sale good = makeSale({productLine(*store.bread, 1)}, instantAt("2024-03-06T10:00:00Z"));
        const Sale bad = makeSale({productLine(*store.avocado, 300)}, instantAt("2024-03-05T10:00:00Z"));
        store->sales()->insertSale(good);
        store->sales()->insertSale(bad);
        store->connection().exec("PRAGMA ignore_check_constraints = ON");
        SQLite::Statement breakRow(store->connection(), broken.sql);
        breakRow.bind(1, bad.id().value().toStdString());
        ASSERT_EQ(breakRow.exec(), 1) << broken.what;

        for (const auto& read : std::vector<std::function<void()>>{[&] { store->sales()->listRecent(); },
                                                                   [&] {
                                                                       store->sales()->getById(bad.id());
                                                                   }}) {
            try {
                read();
                ADD_FAILURE() << broken.what << ": the read succeeded";
            } catch (const std::exception& error) {
                EXPECT_EQ(std::string(error.what()), broken.message) << broken.what;
            }
        }
        EXPECT_TRUE(store->sales()->getById(good.id()).has_value());
    }
}

} // namespace
