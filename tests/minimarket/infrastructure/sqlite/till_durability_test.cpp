/*
 * Drives a store through random till operations, copies its files at random moments as a killed
 * process would leave them, and checks each copy. Till carries out the operations and notes a sale
 * or a closing once its use case has returned; the VFS callback keeps those notes in a Picture
 * beside the copied files. checkPicture recomputes the session totals from the stored rows and
 * demands what had returned by then. It runs after the last operation, because a copy can already
 * hold a closing whose call returned later.
 */
#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/close_cash_session.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/open_cash_session.h"
#include "minimarket/application/use_cases/record_cash_movement.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/power_cut_vfs.h"

#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// A day at the till through the use cases on a store opened as the program opens it: cash, card and
// transfer sales while a session is open, ingresos and retiros, cancellations, and closings counted by
// denomination, each followed by the next opening.
class Till {
public:
    // The generator is held by reference and shared with the test's callback, so it must outlive
    // the Till.
    Till(const QString& path, std::mt19937& random)
        : _store(SqliteMinimarketDatabase::open(path))
        , _random(random) {
        // More cuts fall on a checkpoint, and the pictures stay small.
        _store->connection().exec("PRAGMA wal_autocheckpoint = 50");
        // Leaves a session open from the start, which close() relies on when it dereferences
        // _session.
        open();
    }

    void doSomething() {
        // Of 20 rolls, 12 sell, 3 move cash, 3 cancel and 2 close. Until there is a first sale
        // every roll sells, so cancel() never takes a remainder by zero.
        const unsigned roll = _random() % 20;
        if (roll < 12 || _sales.empty()) {
            sell();
        } else if (roll < 15) {
            move();
        } else if (roll < 18) {
            cancel();
        } else {
            close();
            // Replaces _session at once, so the next roll again finds an open session.
            open();
        }
    }

    // Ends the store but keeps the Till, whose records checkPicture still reads.
    void closeStore() { _store.reset(); }

    // What had returned: sales by id, and the sessions whose closing returned with the rows of their count.
    std::vector<QString> soldReturned;
    std::map<QString, std::size_t> closingsReturned;

private:
    void open() { _session = OpenCashSession(_store->unitOfWork(), IdGenerator(), Clock()).call(20000).id(); }

    void sell() {
        FinalizeSaleInput input;
        const PaymentMethod methods[] = {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::transfer};
        input.paymentMethod = methods[_random() % 3];
        input.customLines.push_back({.label = QStringLiteral("Varios"),
                                     .amountPesos = static_cast<std::int64_t>(1 + _random() % 9999)});
        const Sale sale = FinalizeSale(_store->unitOfWork(), IdGenerator(), Clock()).call(input);
        _sales.push_back(sale.id());
        // Reached once the use case has returned. A picture taken inside the call does not count
        // this sale as returned, even if its files already hold it.
        soldReturned.push_back(sale.id().value());
    }

    void move() {
        RecordCashMovement(_store->unitOfWork(), IdGenerator(), Clock())
            .call({.kind = _random() % 2 == 0 ? CashMovementKind::cashIn : CashMovementKind::cashOut,
                   .amountPesos = static_cast<std::int64_t>(1 + _random() % 5000),
                   .reason = QStringLiteral("proveedor")});
    }

    void cancel() {
        try {
            // Cancelled sales stay in _sales, so the same one can be drawn twice; the second
            // attempt throws and changes nothing that the test records.
            CancelSale(_store->unitOfWork(), IdGenerator(), Clock())
                .call(
                    {.saleId = _sales[_random() % _sales.size()], .stockMode = CancellationStockMode::kept});
        } catch (const SaleAlreadyCancelledException&) {
        }
    }

    void close() {
        std::vector<DenominationCount> counts;
        for (const std::int64_t denomination : cashDenominations) {
            if (_random() % 2 == 0) {
                counts.push_back({denomination, static_cast<std::int64_t>(1 + _random() % 5)});
            }
        }
        // Half of the counted sum is left in the drawer, so the amount never exceeds what was
        // counted. With no denomination drawn, both are 0.
        const std::int64_t counted = countedPesos(counts);
        CloseCashSession(_store->unitOfWork(), Clock())
            .call({.sessionId = *_session,
                   .counts = counts,
                   .countedPesos = 0,
                   .leftInDrawerPesos = counted / 2,
                   .note = QStringLiteral("cierre")});
        // Keeps the number of denominations counted, which is the number of cash_counts rows a
        // whole closing must have. It may be 0.
        closingsReturned[_session->value()] = counts.size();
    }

    std::unique_ptr<SqliteMinimarketDatabase> _store;
    std::mt19937& _random;
    std::vector<SaleId> _sales;
    std::optional<CashSessionId> _session;
};

// One copy of the disk, with what had returned when it was taken: a length into Till's
// soldReturned, and a copy of its closings map, since the map goes on growing.
struct Picture {
    QString folder;
    std::size_t salesReturned = 0;
    std::map<QString, std::size_t> closingsReturned;
};

// Reads the first column of the first row, for queries that yield one, such as a count. An empty
// parameter means that nothing is bound.
std::int64_t integer(SQLite::Database& db, const std::string& sql, const std::string& parameter = {}) {
    SQLite::Statement query(db, sql);
    if (!parameter.empty()) {
        query.bind(1, parameter);
    }
    query.executeStep();
    return query.getColumn(0).getInt64();
}

// Fails the test where the picture is not whole: broken pages or keys, running totals that the stored
// rows do not explain, a closing without its count or figures, a returned sale or closing missing.
void checkPicture(const Picture& picture, const Till& till, const std::string& what) {
    // Opened for writing so that SQLite can recover the log a killed process leaves behind.
    SQLite::Database db(QDir(picture.folder).filePath(QStringLiteral("brenlo_minimarket.db")).toStdString(),
                        SQLite::OPEN_READWRITE);
    db.exec("PRAGMA synchronous = OFF");
    ASSERT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok") << what;
    EXPECT_EQ(integer(db, "SELECT count(*) FROM pragma_foreign_key_check"), 0) << what;
    // None may be open either: a picture can fall between a closing and the next opening.
    EXPECT_LE(integer(db, "SELECT count(*) FROM cash_sessions WHERE closed_at IS NULL"), 1) << what;

    // Columns 2 to 8 are a stored figure minus the same figure recomputed, so 0 means they agree.
    // With a float of 20000, cash sales of 1500 and a retiro of 500, expected cash must be 21000.
    // Cancelled sales stay in the sales sums, as the money handed back is a movement of its own.
    // The coalesce calls turn sums over no rows, and the expected cash of a session that has none
    // yet, into 0.
    SQLite::Statement sessions(
        db, "SELECT s.id, s.closed_at IS NOT NULL,"
            " s.cash_sales_pesos - (SELECT coalesce(sum(cash_total_pesos), 0) FROM sales"
            "   WHERE cash_session_id = s.id AND payment_method = 'cash'),"
            " s.card_sales_pesos + s.transfer_sales_pesos - (SELECT coalesce(sum(gross_total_pesos), 0) FROM "
            "sales"
            "   WHERE cash_session_id = s.id AND payment_method <> 'cash'),"
            " s.sale_count - (SELECT count(*) FROM sales WHERE cash_session_id = s.id),"
            " s.cash_in_pesos - (SELECT coalesce(sum(amount_pesos), 0) FROM cash_movements"
            "   WHERE session_id = s.id AND kind = 'cashIn'),"
            " s.cash_out_pesos - (SELECT coalesce(sum(amount_pesos), 0) FROM cash_movements"
            "   WHERE session_id = s.id AND kind = 'cashOut'),"
            " s.cash_returned_pesos - (SELECT coalesce(sum(amount_pesos), 0) FROM cash_movements"
            "   WHERE session_id = s.id AND kind = 'saleCancellation'),"
            " coalesce(s.expected_cash_pesos - (s.opening_float_pesos + s.cash_sales_pesos + s.cash_in_pesos"
            "   - s.cash_out_pesos - s.cash_returned_pesos), 0),"
            " (SELECT count(*) FROM cash_counts WHERE session_id = s.id),"
            " coalesce(s.counted_cash_pesos - (SELECT sum(denomination_pesos * quantity) FROM cash_counts"
            "   WHERE session_id = s.id), 0)"
            " FROM cash_sessions s");
    while (sessions.executeStep()) {
        const std::string id = sessions.getColumn(0).getString();
        const bool closed = sessions.getColumn(1).getInt() == 1;
        for (int column = 2; column <= 8; ++column) {
            EXPECT_EQ(sessions.getColumn(column).getInt64(), 0)
                << what << ": session " << id << ", figure " << column;
        }
        const std::int64_t countRows = sessions.getColumn(9).getInt64();
        // Looked up in the closings of the whole run, not the picture's: the files may hold a
        // closing that was committed while its call had yet to return.
        const auto returned = till.closingsReturned.find(QString::fromStdString(id));
        if (closed) {
            // Whole: the count of a closing that the picture holds is all there.
            ASSERT_NE(returned, till.closingsReturned.end()) << what << ": session " << id;
            EXPECT_EQ(static_cast<std::size_t>(countRows), returned->second) << what;
            EXPECT_EQ(sessions.getColumn(10).getInt64(), 0) << what;
        } else {
            EXPECT_EQ(countRows, 0) << what << ": an open session with a count";
            EXPECT_EQ(picture.closingsReturned.count(QString::fromStdString(id)), 0U)
                << what << ": a closing that returned is lost";
        }
    }
    // soldReturned only grows at its end, so its first salesReturned entries are the sales that
    // had returned by the picture. The files may hold one more, which is no fault.
    for (std::size_t i = 0; i < picture.salesReturned; ++i) {
        EXPECT_EQ(integer(db, "SELECT count(*) FROM sales WHERE id = ?", till.soldReturned[i].toStdString()),
                  1)
            << what << ": a sale that returned is lost";
    }
    for (const auto& [id, counts] : picture.closingsReturned) {
        EXPECT_EQ(integer(db, "SELECT count(*) FROM cash_sessions WHERE id = ? AND closed_at IS NOT NULL",
                          id.toStdString()),
                  1)
            << what << ": a closing that returned is lost";
    }
}

TEST(TillDurability, AKillDuringACashSaleOrAClosingLeavesTheTillWholeAndKeepsWhatReturned) {
    QTemporaryDir dir;
    std::mt19937 random(2020);
    std::vector<Picture> pictures;
    std::optional<Till> till;
    {
        // The VFS exists before the store opens and outlives it, as SQLite needs of a VFS with
        // open connections; closeStore() comes before the end of this block.
        PowerCutVfs vfs;
        till.emplace(dir.filePath(QStringLiteral("brenlo_minimarket.db")), random);
        // Set after the Till is built, so creating the store and the first opening are not
        // pictured.
        vfs.beforeOperation = [&] {
            // About one file operation in five is pictured, before it takes place.
            if (random() % 5 != 0) {
                return;
            }
            const QString folder = dir.filePath(QString::number(pictures.size()));
            QDir().mkpath(folder);
            vfs.writeDiskAfter(PowerCutVfs::Cut::processKill, folder, random);
            // If 7 sales had returned and the eighth is being written, this records 7: those must
            // be in the copy, while the eighth may be there or not.
            pictures.push_back({folder, till->soldReturned.size(), till->closingsReturned});
        };
        for (int i = 0; i < 100; ++i) {
            till->doSomething();
        }
        // Closing the store still does file operations, and these are not to be pictured.
        vfs.beforeOperation = nullptr;
        till->closeStore();
    }
    // Guards against a run that proves little: too few pictures or closings would let the checks
    // below pass almost unused.
    ASSERT_GT(pictures.size(), 80U);
    ASSERT_GT(till->closingsReturned.size(), 2U);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        checkPicture(pictures[i], *till, "picture " + std::to_string(i));
    }
}

} // namespace
