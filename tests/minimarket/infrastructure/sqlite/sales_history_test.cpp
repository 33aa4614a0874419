#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "support/statements_run.h"
#include "support/temp_store.h"
#include "support/test_values.h"

#include <QCoro/QCoroTask>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

// Every summary with the sale that its detail reads, as standard strings, so that a difference prints as
// text.
std::vector<std::string> described(SalesHistory& history, const SaleSummaryList& sales) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < sales.size(); ++i) {
        const std::optional<Sale> sale = history.sale(sales[i]);
        result.push_back((describe(sales[i]) + QStringLiteral(" = ") +
                          (sale ? describe(*sale) : QStringLiteral("no sale")))
                             .toStdString());
    }
    return result;
}

// What the lists would show after a full read of the entities: each sale's summary and the sale.
std::vector<std::string> described(const std::vector<Sale>& sales) {
    std::vector<std::string> result;
    for (const Sale& sale : sales) {
        result.push_back((describe(summaryOf(sale)) + QStringLiteral(" = ") + describe(sale)).toStdString());
    }
    return result;
}

// The history's list, and whether it took a full read to get it.
struct Loaded {
    SaleSummaryList sales;
    bool fullRead = false;
};

// QCoro::waitFor never returns from a task that throws: the error is taken inside.
QCoro::Task<SaleSummaryList> caught(QCoro::Task<SaleSummaryList> loading, std::exception_ptr* failure) {
    try {
        co_return co_await std::move(loading);
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return SaleSummaryList();
}

// Waits for the task's list; a failed load throws its error here.
SaleSummaryList waitFor(QCoro::Task<SaleSummaryList> loading) {
    std::exception_ptr failure;
    SaleSummaryList sales = QCoro::waitFor(caught(std::move(loading), &failure));
    if (failure) {
        std::rethrow_exception(failure);
    }
    return sales;
}

Loaded load(SalesHistory& history) {
    QCoro::Task<SaleSummaryList> loading = history.load();
    const bool fullRead = !loading.isReady();
    return {waitFor(std::move(loading)), fullRead};
}

// A card sale's row and one free line of it, as plain SQL on any connection to the file.
void insertRawSaleRow(SQLite::Database& connection, const std::string& id, const char* occurredAt,
                      std::int64_t gross) {
    SQLite::Statement sale(connection,
                           "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, "
                           "cash_rounding_delta_pesos, sale_number) VALUES (?, ?, 'card', ?, 0, "
                           "(SELECT coalesce(max(sale_number), 0) + 1 FROM sales))");
    sale.bind(1, id);
    sale.bind(2, occurredAt);
    sale.bind(3, gross);
    sale.exec();
}

void insertRawLine(SQLite::Database& connection, const std::string& saleId, int order, std::int64_t amount) {
    SQLite::Statement line(connection, "INSERT INTO sale_lines (id, sale_id, line_order, kind, label, "
                                       "subtotal_pesos) VALUES (?, ?, ?, 'custom', 'Varios', ?)");
    line.bind(1, IdGenerator().newUuid().toStdString());
    line.bind(2, saleId);
    line.bind(3, order);
    line.bind(4, amount);
    line.exec();
}

// A card sale of one free line, written as plain SQL.
void insertRawSale(SQLite::Database& connection, const char* occurredAt) {
    const std::string id = IdGenerator().newUuid().toStdString();
    insertRawSaleRow(connection, id, occurredAt, 500);
    insertRawLine(connection, id, 0, 500);
}

// Two card sales of two free lines each, the lines of one between those of the other, as plain SQL;
// the second line of each is written first, so that line order and row order differ too.
void insertInterleavedSales(SQLite::Database& connection) {
    const std::string older = IdGenerator().newUuid().toStdString();
    const std::string newer = IdGenerator().newUuid().toStdString();
    insertRawSaleRow(connection, older, "2024-03-05T13:00:00.000Z", 300);
    insertRawSaleRow(connection, newer, "2024-03-05T14:00:00.000Z", 300);
    insertRawLine(connection, newer, 1, 200);
    insertRawLine(connection, older, 0, 100);
    insertRawLine(connection, newer, 0, 100);
    insertRawLine(connection, older, 1, 200);
}

// A store with a tracked product and three sales; each case reads its list once before the change.
struct HistoryStore : TempStore {
    HistoryStore() {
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

    void cancel(const SaleId& id, CancellationStockMode mode) {
        CancelSale(db->unitOfWork(), IdGenerator(), Clock()).call({.saleId = id, .stockMode = mode});
    }

    // A sale of one free line, committed by a connection of its own.
    void insertElsewhere(const char* occurredAt) {
        SQLite::Database other(path().toStdString(), SQLite::OPEN_READWRITE);
        insertRawSale(other, occurredAt);
    }

    SalesHistory& history() { return db->salesHistory(); }

    // What a store opened afresh on the same file lists, read as entities.
    std::vector<std::string> freshList() {
        return described(SqliteMinimarketDatabase::open(path())->sales()->listRecent());
    }

    std::optional<Product> product;
    std::vector<Sale> sales; // oldest first
};

void cancelFirstSale(SQLite::Database& connection, HistoryStore& store) {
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
    std::function<void(HistoryStore&)> change;
    bool fullRead; // whether the next list must come from a full read
    // Made before the list is first read.
    std::function<void(HistoryStore&)> before = nullptr;
};

TEST(SalesHistory, ListAfterAChangeIsWhatAFreshReadOfTheEntitiesGives) {
    const Change changes[] = {
        {"nothing", [](HistoryStore&) {}, false},
        {"a sale made in a unit of work", [](HistoryStore& s) { s.sellAt("2024-03-06T09:00:00Z"); }, false},
        {"a cancellation giving the stock back",
         [](HistoryStore& s) { s.cancel(s.sales[1].id(), CancellationStockMode::restored); }, false},
        {"a sale and its cancellation in one unit of work",
         [](HistoryStore& s) {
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
         [](HistoryStore& s) {
             s->unitOfWork()->run(
                 [&](MinimarketTransaction& tx) { tx.products.updateStock(s.product->id(), 3); });
         },
         false},
        // Stored texts sort by character: the millisecond form comes after the microsecond one.
        {"a sale whose text sorts after the newest, at an earlier instant",
         [](HistoryStore& s) { s.sellAt("2024-03-05T12:00:00.123Z"); }, false},
        {"a sale older than the newest", [](HistoryStore& s) { s.sellAt("2024-03-05T11:30:00Z"); }, true},
        {"a sale at the same instant as the newest",
         [](HistoryStore& s) { s.sellAt("2024-03-05T12:00:00.123456Z"); }, true},
        {"a newest sale stored in another text form, then a sale whose text sorts after it",
         [](HistoryStore& s) { s.sellAt("2024-03-07T00:00:00Z"); }, false,
         [](HistoryStore& s) {
             insertRawSale(s->connection(), "2024-03-07 00:00");
         }},
        // Inserting writes no cancellation, and a text that is not valid UTF-16 reads back changed.
        {"a sale inserted as if already cancelled",
         [](HistoryStore& s) {
             SaleFields cancelled =
                 makeSale({productLine(*s.product, 1)}, instantAt("2024-03-06T09:00:00Z")).fields();
             cancelled.cancelledAt = instantAt("2024-03-06T09:01:00Z");
             cancelled.cancellationStockMode = CancellationStockMode::kept;
             s->unitOfWork()->run([&](MinimarketTransaction& tx) { s.sell(tx, Sale(cancelled)); });
         },
         false},
        // The lines are read from the file when shown, so their texts need not read back as written.
        {"a sale whose label is not valid UTF-16",
         [](HistoryStore& s) {
             const Sale sale = makeSale({customLine(QStringLiteral("Bolsa ") + QChar(0xD800), 50)},
                                        instantAt("2024-03-06T09:00:00Z"));
             s->unitOfWork()->run([&](MinimarketTransaction& tx) { s.sell(tx, sale); });
         },
         false},
        // Rolled back, the file is as it was, and so is the list.
        {"a unit of work that wrote a sale and rolled back",
         [](HistoryStore& s) {
             EXPECT_THROW(s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 s.sell(tx, makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z")));
                 throw BodyFailed();
             }),
                          BodyFailed);
         },
         false},
        {"a unit of work that wrote nothing and rolled back",
         [](HistoryStore& s) {
             EXPECT_THROW(s->unitOfWork()->run([](MinimarketTransaction&) { throw BodyFailed(); }),
                          BodyFailed);
         },
         false},
        {"a list read inside a unit of work that then rolled back",
         [](HistoryStore& s) {
             EXPECT_THROW(s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 s.sell(tx, makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z")));
                 EXPECT_EQ(s->sales()->listRecent().size(), 4u);
                 EXPECT_EQ(load(s.history()).sales.size(), 3u);
                 throw BodyFailed();
             }),
                          BodyFailed);
         },
         false},
        {"a sale written on the plain connection during a unit of work",
         [](HistoryStore& s) {
             s->unitOfWork()->run([&](MinimarketTransaction&) {
                 s->sales()->insertSale(
                     makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z")));
             });
         },
         true},
        {"a unit of work that went on after a failed sales write",
         [](HistoryStore& s) {
             const Sale unknown = makeSale({productLine(*s.product, 2)}, instantAt("2024-03-06T09:00:00Z"));
             s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 EXPECT_THROW(tx.sales.updateSale(unknown), StateError);
                 s.sell(tx, makeSale({productLine(*s.product, 1)}, instantAt("2024-03-06T10:00:00Z")));
             });
         },
         true},
        {"a sale and its line inserted as plain SQL",
         [](HistoryStore& s) { insertRawSale(s->connection(), "2024-03-01T08:00:00.000Z"); }, true},
        {"a sale inserted by another connection",
         [](HistoryStore& s) { s.insertElsewhere("2024-03-01T08:00:00.000Z"); }, true},
        {"a sale cancelled by another connection, then a sale made here",
         [](HistoryStore& s) {
             SQLite::Database other(s.path().toStdString(), SQLite::OPEN_READWRITE);
             cancelFirstSale(other, s);
             s.sellAt("2024-03-06T09:00:00Z");
         },
         true},
        // The transaction takes no lock before its first statement, so another connection can still commit.
        {"a sale cancelled by another connection after a unit of work began",
         [](HistoryStore& s) {
             SQLite::Database other(s.path().toStdString(), SQLite::OPEN_READWRITE);
             const Sale sale = makeSale({productLine(*s.product, 1)}, instantAt("2024-03-06T09:00:00Z"));
             s->unitOfWork()->run([&](MinimarketTransaction& tx) {
                 cancelFirstSale(other, s);
                 s.sell(tx, sale);
             });
         },
         true},
        {"onboarding", [](HistoryStore& s) { s->completeMinimarketOnboarding(QStringLiteral("Don Pepe")); },
         false},
        {"sales whose lines were written apart from one another, then a sale made here",
         [](HistoryStore& s) { s.sellAt("2024-03-06T09:00:00Z"); }, false,
         [](HistoryStore& s) {
             insertInterleavedSales(s->connection());
         }},
        {"a cancellation of a sale whose lines were written apart from one another",
         [](HistoryStore& s) {
             const SaleSummaryList sales = load(s.history()).sales;
             const std::optional<Sale> interleaved = s.history().sale(sales[0]);
             ASSERT_TRUE(interleaved.has_value());
             s.cancel(interleaved->id(), CancellationStockMode::kept);
         },
         false,
         [](HistoryStore& s) {
             insertInterleavedSales(s->connection());
         }},
    };

    for (const Change& change : changes) {
        HistoryStore store;
        if (change.before) {
            change.before(store);
        }
        load(store.history());
        change.change(store);

        const Loaded loaded = load(store.history());
        const std::vector<std::string> listed = described(store.history(), loaded.sales);
        EXPECT_EQ(listed, store.freshList()) << change.what;
        EXPECT_EQ(loaded.fullRead, change.fullRead) << change.what;
        // Whichever way it came, the list is now kept.
        const Loaded again = load(store.history());
        EXPECT_FALSE(again.fullRead) << change.what;
        EXPECT_EQ(described(store.history(), again.sales), listed) << change.what;
    }
}

TEST(SalesHistory, ChangesWhileTheFirstReadRunsAreInTheListItGives) {
    const Change changes[] = {
        {"a sale made here", [](HistoryStore& s) { s.sellAt("2024-03-06T09:00:00Z"); }, false},
        {"a cancellation made here",
         [](HistoryStore& s) { s.cancel(s.sales[0].id(), CancellationStockMode::kept); }, false},
        {"a sale older than the newest, made here", [](HistoryStore& s) { s.sellAt("2024-03-01T09:00:00Z"); },
         true},
        {"a sale inserted by another connection",
         [](HistoryStore& s) { s.insertElsewhere("2024-03-09T08:00:00.000Z"); }, true},
        {"a sale inserted as plain SQL",
         [](HistoryStore& s) { insertRawSale(s->connection(), "2024-03-09T08:00:00.000Z"); }, true},
    };
    for (const Change& change : changes) {
        HistoryStore store;
        QCoro::Task<SaleSummaryList> reading = store.history().load();
        // The read's news is taken on this thread, so nothing can land before the change is made.
        ASSERT_FALSE(reading.isReady()) << change.what;
        change.change(store);
        const SaleSummaryList sales = waitFor(std::move(reading));

        EXPECT_EQ(described(store.history(), sales), store.freshList()) << change.what;
        // A change that the read could not follow made it read again; the list is kept either way.
        EXPECT_EQ(sales.front().storeRead, change.fullRead ? 2u : 1u) << change.what;
        EXPECT_FALSE(load(store.history()).fullRead) << change.what;
    }
}

TEST(SalesHistory, UnmappableRowFailsEveryReadUntilItIsMended) {
    HistoryStore store;
    load(store.history());
    store->connection().exec("PRAGMA ignore_check_constraints = ON");
    SQLite::Statement breakRow(store->connection(), "UPDATE sales SET payment_method = 'cheque', "
                                                    "cash_total_pesos = NULL WHERE id = ?");
    breakRow.bind(1, store.sales[0].id().value().toStdString());
    ASSERT_EQ(breakRow.exec(), 1);

    EXPECT_THROW(load(store.history()), InvalidArgument);
    // A sale made after the failed read must not revive any list.
    store.sellAt("2024-03-06T09:00:00Z");
    EXPECT_THROW(load(store.history()), InvalidArgument);

    store->connection().exec("UPDATE sales SET payment_method = 'transfer' WHERE payment_method = 'cheque'");
    EXPECT_EQ(load(store.history()).sales.size(), 4u);
}

TEST(SalesHistory, ASaleIsReadAtTheRowsKeptForItOnlyWhileTheyHold) {
    HistoryStore store;
    const SaleSummaryList sales = load(store.history()).sales;
    const StatementsRun searches(store->connection(), "WHERE sale_id = ?");

    // A cancellation reads the sale inside its unit of work.
    store.cancel(store.sales[1].id(), CancellationStockMode::restored);
    ASSERT_TRUE(store.history().sale(sales[0]).has_value());
    EXPECT_EQ(searches.count(), 0);

    // Another connection may have moved the lines: they are searched for.
    store.insertElsewhere("2024-03-01T08:00:00.000Z");
    const std::optional<Sale> read = store.history().sale(sales[0]);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(describe(*read), describe(store.sales[2]));
    EXPECT_EQ(store->sales()->getById(store.sales[0].id())->lines().size(), 1u);
    EXPECT_EQ(searches.count(), 2);
}

TEST(SalesHistory, ASummaryOfAnEarlierReadFindsItsSaleOrNone) {
    HistoryStore store;
    const SaleSummaryList before = load(store.history()).sales;
    insertRawSale(store->connection(), "2024-03-01T08:00:00.000Z");
    const Loaded after = load(store.history());
    ASSERT_TRUE(after.fullRead);

    // Still the same sale at the same row: found, its lines searched for.
    const std::optional<Sale> newest = store.history().sale(before[0]);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(describe(*newest), describe(store.sales[2]));

    // Another sale now stands at the row of the oldest.
    store->connection().exec("PRAGMA foreign_keys = OFF");
    SQLite::Statement remove(store->connection(), "DELETE FROM sale_lines WHERE sale_id = ?");
    remove.bind(1, store.sales[0].id().value().toStdString());
    remove.exec();
    SQLite::Statement replace(store->connection(),
                              "UPDATE sales SET id = 'another', gross_total_pesos = 1 WHERE rowid = ?");
    replace.bind(1, before[2].saleRow);
    ASSERT_EQ(replace.exec(), 1);
    EXPECT_EQ(store.history().sale(before[2]), std::nullopt);
}

TEST(SalesHistory, ClosingTheStoreDuringAReadEndsItsWaitWithAnError) {
    auto store = std::make_unique<HistoryStore>();
    QCoro::Task<SaleSummaryList> reading = store->history().load();
    ASSERT_FALSE(reading.isReady());
    store->db.reset();
    ASSERT_TRUE(reading.isReady());
    EXPECT_THROW(waitFor(std::move(reading)), std::runtime_error);
}

// While a full read runs, the sales of the last rows show at once; once it lands they read as the kept
// sales of their rows.
TEST(SalesHistory, TheNewestSalesShowWhileTheReadRunsAndReadAsTheKeptOnes) {
    struct Case {
        const char* what;
        std::function<void(HistoryStore&)> before;
        std::size_t shown; // 0: none can be told without the full read
    };
    const Case cases[] = {
        {"sales written as they happen", [](HistoryStore&) {}, 3},
        {"sales whose lines were written apart from one another",
         [](HistoryStore& s) { insertInterleavedSales(s->connection()); }, 5},
        {"more sales than are shown at once",
         [](HistoryStore& s) {
             for (int minute = 10; minute < 130; ++minute) {
                 const std::string when = "2024-03-06T" + std::to_string(10 + minute / 60) + ":" +
                                          (minute % 60 < 10 ? "0" : "") + std::to_string(minute % 60) +
                                          ":00.000Z";
                 insertRawSale(s->connection(), when.c_str());
             }
         },
         100},
        {"a last sale stored before another in time",
         [](HistoryStore& s) { insertRawSale(s->connection(), "2024-03-01T08:00:00.000Z"); }, 4},
        {"a last sale without lines",
         [](HistoryStore& s) {
             insertRawSaleRow(s->connection(), IdGenerator().newUuid().toStdString(),
                              "2024-03-06T08:00:00.000Z", 100);
         },
         0},
    };
    for (const Case& c : cases) {
        HistoryStore store;
        c.before(store);
        QCoro::Task<SaleSummaryList> reading = store.history().load();
        ASSERT_FALSE(reading.isReady()) << c.what;
        const std::optional<SaleSummaryList> newest = store.history().newestWhileReading();
        ASSERT_EQ(newest ? newest->size() : 0u, c.shown) << c.what;
        if (!newest) {
            try {
                waitFor(std::move(reading));
            } catch (const std::exception&) {
            }
            continue;
        }
        waitFor(std::move(reading));
        EXPECT_FALSE(store.history().newestWhileReading().has_value()) << c.what;

        const StatementsRun searches(store->connection(), "WHERE sale_id = ?");
        std::vector<std::string> fresh = store.freshList();
        fresh.resize(c.shown);
        EXPECT_EQ(described(store.history(), *newest), fresh) << c.what;
        EXPECT_EQ(searches.count(), 0) << c.what;
    }
}

} // namespace

namespace {

// The sales at the positions, read together, as standard strings as `described` gives them.
std::vector<std::string> describedTogether(SalesHistory& history, const SaleSummaryList& sales,
                                           const std::vector<std::size_t>& positions) {
    std::vector<SaleSummary> summaries;
    for (const std::size_t position : positions) {
        summaries.push_back(sales[position]);
    }
    const std::vector<std::optional<Sale>> read = history.sales(summaries);
    std::vector<std::string> result;
    for (std::size_t i = 0; i < read.size(); ++i) {
        result.push_back((describe(summaries[i]) + QStringLiteral(" = ") +
                          (read[i] ? describe(*read[i]) : QStringLiteral("no sale")))
                             .toStdString());
    }
    return result;
}

std::vector<std::string> describedOneByOne(SalesHistory& history, const SaleSummaryList& sales,
                                           const std::vector<std::size_t>& positions) {
    const std::vector<std::string> all = described(history, sales);
    std::vector<std::string> result;
    for (const std::size_t position : positions) {
        result.push_back(all[position]);
    }
    return result;
}

TEST(SalesHistory, SalesReadTogetherAreTheSalesReadOneByOne) {
    HistoryStore store;
    insertInterleavedSales(store->connection());
    store.sellAt("2024-03-06T09:00:00.000Z");
    store.sellAt("2024-03-06T10:00:00.000Z");
    const SaleSummaryList sales = load(store.history()).sales;
    ASSERT_EQ(sales.size(), 7u);
    std::size_t scattered = 0;
    for (std::size_t i = 0; i < sales.size(); ++i) {
        scattered += sales[i].linesScattered ? 1 : 0;
    }
    ASSERT_EQ(scattered, 2u);

    const std::vector<std::vector<std::size_t>> periods = {
        {0, 1, 2, 3, 4, 5, 6}, // every sale, newest first
        {0, 2, 3, 5},          // with sales left out between, as cancelled ones are
        {6, 4, 3, 1},          // oldest first
        {3},
        {},
    };
    for (const auto& positions : periods) {
        const std::vector<std::string> oneByOne = describedOneByOne(store.history(), sales, positions);
        const StatementsRun searches(store->connection(), "WHERE sale_id = ?");
        const StatementsRun saleReads(store->connection(), "FROM sales WHERE rowid = ?");
        EXPECT_EQ(describedTogether(store.history(), sales, positions), oneByOne);
        EXPECT_EQ(searches.count(), 0);
        EXPECT_EQ(saleReads.count(), 0) << "a sale was read alone";
    }

    // Once the file changed under the list, each sale is read as alone, its lines searched for.
    store.insertElsewhere("2024-03-01T08:00:00.000Z");
    const std::vector<std::size_t> every = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<std::string> oneByOne = describedOneByOne(store.history(), sales, every);
    const StatementsRun searches(store->connection(), "WHERE sale_id = ?");
    EXPECT_EQ(describedTogether(store.history(), sales, every), oneByOne);
    EXPECT_EQ(searches.count(), 7);

    // A sale whose row holds another sale now is none, as alone.
    store->connection().exec("PRAGMA foreign_keys = OFF");
    SQLite::Statement replace(store->connection(),
                              "UPDATE sales SET id = 'another', gross_total_pesos = 1 WHERE rowid = ?");
    replace.bind(1, sales[6].saleRow);
    ASSERT_EQ(replace.exec(), 1);
    EXPECT_EQ(describedTogether(store.history(), sales, every),
              describedOneByOne(store.history(), sales, every));
    EXPECT_EQ(store.history().sales({sales[6]}).front(), std::nullopt);
}

} // namespace
