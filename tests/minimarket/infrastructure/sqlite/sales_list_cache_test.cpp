#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/domain/errors.h"
#include "support/temp_store.h"
#include "support/test_values.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

// Counts the full reads of the sales list made on one connection, by the statement that starts them.
class FullReads {
public:
    explicit FullReads(SQLite::Database& connection)
        : _connection(connection.getHandle()) {
        sqlite3_trace_v2(_connection, SQLITE_TRACE_STMT, &FullReads::traced, this);
    }
    ~FullReads() { sqlite3_trace_v2(_connection, 0, nullptr, nullptr); }
    FullReads(const FullReads&) = delete;
    FullReads& operator=(const FullReads&) = delete;

    int count() const { return _count; }

private:
    static int traced(unsigned, void* self, void* statement, void*) {
        const std::string_view sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql.find("FROM sales ORDER BY occurred_at DESC") != std::string_view::npos) {
            ++static_cast<FullReads*>(self)->_count;
        }
        return 0;
    }

    sqlite3* _connection;
    int _count = 0;
};

// Standard strings, so that a difference prints as text.
std::vector<std::string> described(const std::vector<Sale>& sales) {
    std::vector<std::string> result;
    for (const Sale& sale : sales) {
        result.push_back(describe(sale).toStdString());
    }
    return result;
}

// A card sale of one free line, written as plain SQL on any connection to the file.
void insertRawSale(SQLite::Database& connection, const char* occurredAt) {
    const std::string id = IdGenerator().newUuid().toStdString();
    SQLite::Statement sale(connection,
                           "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, "
                           "cash_rounding_delta_pesos) VALUES (?, ?, 'card', 500, 0)");
    sale.bind(1, id);
    sale.bind(2, occurredAt);
    sale.exec();
    SQLite::Statement line(connection, "INSERT INTO sale_lines (id, sale_id, line_order, kind, label, "
                                       "subtotal_pesos) VALUES (?, ?, 0, 'custom', 'Varios', 500)");
    line.bind(1, IdGenerator().newUuid().toStdString());
    line.bind(2, id);
    line.exec();
}

// A store with a tracked product and three sales; each case reads its list once before the change.
struct CachedStore : TempStore {
    CachedStore() {
        product = db->products()->insert(makeProduct(QStringLiteral("Marraqueta")));
        for (const char* when :
             {"2024-03-05T10:00:00Z", "2024-03-05T11:00:00Z", "2024-03-05T12:00:00.123456Z"}) {
            sales.push_back(makeSale({productLine(*product, 1)}, instantAt(when)));
            db->sales()->insertSale(sales.back());
        }
    }

    // Everything a sale writes, as the sale use case writes it.
    void sell(MinimarketTransaction& tx, const Sale& sale) {
        tx.sales.insertSale(sale);
        tx.products.updateStock(product->id(), 9);
        tx.stockMovements.insert(StockMovement(StockMovementFields{
            .id = IdGenerator().newUuid(),
            .productId = product->id(),
            .productNameSnapshot = product->name(),
            .reason = StockMovementReason::sale,
            .deltaNormalized = -1,
            .stockAfterNormalized = 9,
            .relatedSaleId = sale.id(),
            .note = std::nullopt,
            .occurredAt = sale.occurredAt(),
        }));
    }

    void sellAt(const char* when) {
        const Sale sale = makeSale({productLine(*product, 1), customLine(QStringLiteral("Bolsa"), 50)},
                                   instantAt(when), PaymentMethod::card);
        db->unitOfWork()->run([&](MinimarketTransaction& tx) { sell(tx, sale); });
    }

    // What a store opened afresh on the same file lists.
    std::vector<std::string> freshList() {
        return described(SqliteMinimarketDatabase::open(path())->sales()->listRecent());
    }

    std::optional<Product> product;
    std::vector<Sale> sales; // oldest first
};

void cancelFirstSale(SQLite::Database& connection, CachedStore& store) {
    SQLite::Statement cancel(connection, "UPDATE sales SET cancelled_at = '2024-03-06T08:00:00.000Z', "
                                         "cancellation_stock_mode = 'kept' WHERE id = ?");
    cancel.bind(1, store.sales[0].id().value().toStdString());
    cancel.exec();
}

class BodyFailed : public std::runtime_error {
public:
    BodyFailed()
        : std::runtime_error("body failed") {}
};

struct Change {
    const char* what;
    std::function<void(CachedStore&)> change;
    bool fullRead; // whether the next list must come from a full read
    // Made before the list is first read.
    std::function<void(CachedStore&)> before = nullptr;
};

TEST(SalesListCache, ListAfterAChangeIsWhatAFreshStoreReads) {
    const Change changes[] = {
        {"nothing", [](CachedStore&) {}, false},
        {"a sale made in a unit of work", [](CachedStore& s) { s.sellAt("2024-03-06T09:00:00Z"); }, false},
        {"a cancellation giving the stock back",
         [](CachedStore& s) {
             CancelSale(s->unitOfWork(), IdGenerator(), Clock())
                 .call({.saleId = s.sales[1].id(), .stockMode = CancellationStockMode::restored});
         },
         false},
        {"a sale and its cancellation in one unit of work",
         [](CachedStore& s) {
             const Sale sale = makeSale({customLine(QStringLiteral("Recarga"), 2000)},
                                        instantAt("2024-03-06T09:00:00Z"), PaymentMethod::transfer);
             SaleFields cancelled = sale.fields();
             cancelled.cancelledAt = instantAt("2024-03-06T09:05:00.000001Z");
             cancelled.cancellationStockMode = CancellationStockMode::kept;
             s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 tx.sales.insertSale(sale);
                 tx.sales.updateSale(Sale(cancelled));
             });
         },
         false},
        {"a stock adjustment",
         [](CachedStore& s) {
             s->unitOfWork()->run(
                 [&](MinimarketTransaction& tx) { tx.products.updateStock(s.product->id(), 3); });
         },
         false},
        // Stored texts sort by character: the millisecond form comes after the microsecond one.
        {"a sale whose text sorts after the newest, at an earlier instant",
         [](CachedStore& s) { s.sellAt("2024-03-05T12:00:00.123Z"); }, false},
        {"a sale older than the newest", [](CachedStore& s) { s.sellAt("2024-03-05T11:30:00Z"); }, true},
        {"a sale at the same instant as the newest",
         [](CachedStore& s) { s.sellAt("2024-03-05T12:00:00.123456Z"); }, true},
        {"a newest sale stored in another text form, then a sale whose text sorts after it",
         [](CachedStore& s) { s.sellAt("2024-03-07T00:00:00Z"); }, false,
         [](CachedStore& s) {
             insertRawSale(s->connection(), "2024-03-07 00:00");
         }},
        // Inserting writes no cancellation, and a text that is not valid UTF-16 reads back changed.
        {"a sale inserted as if already cancelled",
         [](CachedStore& s) {
             SaleFields cancelled =
                 makeSale({productLine(*s.product, 1)}, instantAt("2024-03-06T09:00:00Z")).fields();
             cancelled.cancelledAt = instantAt("2024-03-06T09:01:00Z");
             cancelled.cancellationStockMode = CancellationStockMode::kept;
             s->unitOfWork()->run([&](MinimarketTransaction& tx) { s.sell(tx, Sale(cancelled)); });
         },
         false},
        {"a sale whose label is not valid UTF-16",
         [](CachedStore& s) {
             const Sale sale = makeSale({customLine(QStringLiteral("Bolsa ") + QChar(0xD800), 50)},
                                        instantAt("2024-03-06T09:00:00Z"));
             s->unitOfWork()->run([&](MinimarketTransaction& tx) { s.sell(tx, sale); });
         },
         true},
        {"a unit of work that wrote a sale and rolled back",
         [](CachedStore& s) {
             EXPECT_THROW(s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 s.sell(tx, makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z")));
                 throw BodyFailed();
             }),
                          BodyFailed);
         },
         true},
        {"a unit of work that wrote nothing and rolled back",
         [](CachedStore& s) {
             EXPECT_THROW(s->unitOfWork()->run([](MinimarketTransaction&) { throw BodyFailed(); }),
                          BodyFailed);
         },
         false},
        {"a list read inside a unit of work that then rolled back",
         [](CachedStore& s) {
             EXPECT_THROW(s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 s.sell(tx, makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z")));
                 EXPECT_EQ(s->sales()->listRecent().size(), 4u);
                 throw BodyFailed();
             }),
                          BodyFailed);
         },
         true},
        {"a sale written on the plain connection during a unit of work",
         [](CachedStore& s) {
             s->unitOfWork()->run([&](MinimarketTransaction&) {
                 s->sales()->insertSale(
                     makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z")));
             });
         },
         true},
        {"a unit of work that went on after a failed sales write",
         [](CachedStore& s) {
             const Sale unknown = makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z"));
             s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 EXPECT_THROW(tx.sales.updateSale(unknown), StateError);
                 s.sell(tx, makeSale({productLine(*s.product, 1)}, instantAt("2024-03-06T10:00:00Z")));
             });
         },
         true},
        {"a sale and its line inserted as plain SQL",
         [](CachedStore& s) { insertRawSale(s->connection(), "2024-03-01T08:00:00.000Z"); }, true},
        {"a sale inserted by another connection",
         [](CachedStore& s) {
             SQLite::Database other(s.path().toStdString(), SQLite::OPEN_READWRITE);
             insertRawSale(other, "2024-03-01T08:00:00.000Z");
         },
         true},
        {"a sale cancelled by another connection, then a sale made here",
         [](CachedStore& s) {
             SQLite::Database other(s.path().toStdString(), SQLite::OPEN_READWRITE);
             cancelFirstSale(other, s);
             s.sellAt("2024-03-06T09:00:00Z");
         },
         true},
        // The transaction takes no lock before its first statement, so another connection can still commit.
        {"a sale cancelled by another connection after a unit of work began",
         [](CachedStore& s) {
             SQLite::Database other(s.path().toStdString(), SQLite::OPEN_READWRITE);
             const Sale sale = makeSale({productLine(*s.product, 1)}, instantAt("2024-03-06T09:00:00Z"));
             s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 cancelFirstSale(other, s);
                 s.sell(tx, sale);
             });
         },
         true},
        {"onboarding", [](CachedStore& s) { s->completeMinimarketOnboarding(QStringLiteral("Don Pepe")); },
         true},
    };

    for (const Change& change : changes) {
        CachedStore store;
        if (change.before) {
            change.before(store);
        }
        store->sales()->listRecent();
        change.change(store);

        const FullReads reads(store->connection());
        const std::vector<std::string> listed = described(store->sales()->listRecent());
        EXPECT_EQ(listed, store.freshList()) << change.what;
        EXPECT_EQ(reads.count(), change.fullRead ? 1 : 0) << change.what;
        // Whichever way it came, the list is now kept.
        EXPECT_EQ(described(store->sales()->listRecent()), listed) << change.what;
        EXPECT_EQ(reads.count(), change.fullRead ? 1 : 0) << change.what;
    }
}

TEST(SalesListCache, UnmappableRowFailsEveryReadUntilItIsMended) {
    CachedStore store;
    store->sales()->listRecent();
    store->connection().exec("PRAGMA ignore_check_constraints = ON");
    SQLite::Statement breakRow(store->connection(), "UPDATE sales SET payment_method = 'cheque', "
                                                    "cash_total_pesos = NULL WHERE id = ?");
    breakRow.bind(1, store.sales[0].id().value().toStdString());
    ASSERT_EQ(breakRow.exec(), 1);

    EXPECT_THROW(store->sales()->listRecent(), InvalidArgument);
    // A sale made after the failed read must not revive any list.
    store.sellAt("2024-03-06T09:00:00Z");
    EXPECT_THROW(store->sales()->listRecent(), InvalidArgument);

    store->connection().exec("UPDATE sales SET payment_method = 'transfer' WHERE payment_method = 'cheque'");
    EXPECT_EQ(store->sales()->listRecent().size(), 4u);
}

} // namespace
