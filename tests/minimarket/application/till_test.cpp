/*
 * Checks the cash session from opening to closing: which sales and movements count in it, and what
 * cash it expects in the drawer. A table of cases is played step by step through the real use
 * cases, and every session is then compared twice, with the figures it keeps itself and with sums
 * taken anew from the stored rows. The expected cash is the opening float plus cash sales and
 * money put in, less money taken out and cash given back for cancelled sales. The remaining tests
 * cover closing, refusals and the amounts left in the drawer.
 */
#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/close_cash_session.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/application/use_cases/open_cash_session.h"
#include "minimarket/application/use_cases/record_cash_movement.h"
#include "minimarket/application/use_cases/till_errors.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QDateTime>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One thing that happens at the till.
struct Step {
    // The first six kinds go through a use case; the last one rewrites the opening time directly
    // in the store.
    enum class Kind { open, sell, cashIn, cashOut, cancel, close, openedYesterday } kind;
    std::int64_t amount = 0; // the float, the sale's amount, the movement's, the count
    PaymentMethod method = PaymentMethod::cash;
    // Empty when the case does not say what the customer handed over, which is also what card and
    // transfer need.
    std::optional<std::int64_t> received;
    std::size_t sale = 0; // which sale of the case to cancel, in the order sold
};

// The makers below all go through this one, each filling in just the fields its kind reads, so
// that a case in the table reads like a short story of the day.
Step step(Step::Kind kind, std::int64_t amount = 0, PaymentMethod method = PaymentMethod::cash,
          std::optional<std::int64_t> received = std::nullopt, std::size_t sale = 0) {
    return Step{kind, amount, method, received, sale};
}
Step open(std::int64_t openingFloat) {
    return step(Step::Kind::open, openingFloat);
}
Step sell(std::int64_t amount, PaymentMethod method = PaymentMethod::cash,
          std::optional<std::int64_t> received = std::nullopt) {
    return step(Step::Kind::sell, amount, method, received);
}
Step cashIn(std::int64_t amount) {
    return step(Step::Kind::cashIn, amount);
}
Step cashOut(std::int64_t amount) {
    return step(Step::Kind::cashOut, amount);
}
// The index starts at 0 and counts the sales of the whole case, across sessions and whatever the
// payment method.
Step cancel(std::size_t sale) {
    return step(Step::Kind::cancel, 0, PaymentMethod::cash, std::nullopt, sale);
}
// Closes with that count, leaving it all in the drawer.
Step close(std::int64_t counted) {
    return step(Step::Kind::close, counted);
}
// The open session was opened yesterday at 22:00 local time, so that what follows is past midnight.
Step openedYesterday() {
    return step(Step::Kind::openedYesterday);
}

// The cases fill these by position, so changing the order of the fields would silently change what
// the table means.
struct SessionFigures {
    std::int64_t expected = 0;
    std::int64_t card = 0;
    std::int64_t transfer = 0;
    std::int64_t sales = 0;
    std::int64_t cancellations = 0;
};

struct TillCase {
    const char* what;
    std::vector<Step> steps;
    std::vector<SessionFigures>
        sessions; // in the order opened: expected, card, transfer, sales, cancellations
};

// Worked figures: 1234 in cash is owed as 1230, so 10000 becomes 11230 whatever was handed over.
// 1996 rounds to 2000, giving 20000 + 10000 - 5000 + 2000 = 27000. A later cancellation takes 1500
// from the second drawer, 2000 to 500, and leaves the first session as it was. A cancelled card
// sale moves no cash and stays in the card total. In the last case 2400 is counted but 2500 is
// still expected, as the count does not alter the expectation.
const TillCase tillCases[] = {
    {"a cash sale with change adds what was owed, not what was handed over",
     {open(10000), sell(1234, PaymentMethod::cash, 5000), close(11230)},
     {SessionFigures{11230, 0, 0, 1, 0}}},
    {"card and transfer sales move no cash",
     {open(5000), sell(2000, PaymentMethod::card), sell(3005, PaymentMethod::transfer), close(5000)},
     {SessionFigures{5000, 2000, 3005, 2, 0}}},
    {"ingresos add and retiros take away",
     {open(20000), cashIn(10000), cashOut(5000), sell(1996), close(27000)},
     {SessionFigures{27000, 0, 0, 1, 0}}},
    {"a sale cancelled in its own session gives its cash back",
     {open(1000), sell(995), sell(400, PaymentMethod::card), cancel(0), cancel(1)},
     {SessionFigures{1000, 400, 0, 2, 2}}},
    {"a sale cancelled in a later session gives its cash back from that session's drawer",
     {open(0), sell(1500), sell(700, PaymentMethod::card), close(1500), open(2000), cancel(0), cancel(1)},
     {SessionFigures{1500, 700, 0, 2, 0}, SessionFigures{500, 0, 0, 0, 2}}},
    {"a session past midnight keeps taking the sales",
     {open(1000), openedYesterday(), sell(2000), cashOut(500)},
     {SessionFigures{2500, 0, 0, 1, 0}}},
    {"two sessions in a day count each sale once",
     {open(1000), sell(1000), close(2000), open(2000), sell(500), sell(600, PaymentMethod::card),
      close(2400)},
     {SessionFigures{2000, 0, 0, 1, 0}, SessionFigures{2500, 600, 0, 2, 0}}},
};

// Takes a query with one placeholder that yields a single number. The coalesce calls in the sums
// passed here matter, since a sum over no rows is NULL and not 0.
std::int64_t sqlInteger(SQLite::Database& db, const char* sql, const QString& id) {
    SQLite::Statement query(db, sql);
    query.bind(1, id.toStdString());
    EXPECT_TRUE(query.executeStep());
    return query.getColumn(0).getInt64();
}

// The figures of a session summed again from the stored sales and movements, as an auditor would.
SessionFigures summedFromRows(SQLite::Database& db, const QString& id) {
    SessionFigures figures;
    // Cash sales count at their rounded total, the amount that really entered the drawer. A
    // cancelled sale is not filtered out: its cash is taken off by the saleCancellation movement,
    // in the session where it was cancelled, so leaving the sale out as well would subtract it
    // twice.
    figures.expected = sqlInteger(db,
                                  "SELECT s.opening_float_pesos"
                                  " + (SELECT coalesce(sum(cash_total_pesos), 0) FROM sales"
                                  "    WHERE cash_session_id = s.id AND payment_method = 'cash')"
                                  " + (SELECT coalesce(sum(amount_pesos), 0) FROM cash_movements"
                                  "    WHERE session_id = s.id AND kind = 'cashIn')"
                                  " - (SELECT coalesce(sum(amount_pesos), 0) FROM cash_movements"
                                  "    WHERE session_id = s.id AND kind IN ('cashOut', 'saleCancellation'))"
                                  " FROM cash_sessions s WHERE s.id = ?",
                                  id);
    // Card and transfer use the gross total, as they are never rounded, and keep cancelled sales
    // in the sum.
    figures.card = sqlInteger(db,
                              "SELECT coalesce(sum(gross_total_pesos), 0) FROM sales WHERE cash_session_id = "
                              "? AND payment_method = 'card'",
                              id);
    figures.transfer = sqlInteger(db,
                                  "SELECT coalesce(sum(gross_total_pesos), 0) FROM sales"
                                  " WHERE cash_session_id = ? AND payment_method = 'transfer'",
                                  id);
    figures.sales = sqlInteger(db, "SELECT count(*) FROM sales WHERE cash_session_id = ?", id);
    // Sessions never overlap, so a cancellation belongs to the session open at its time.
    figures.cancellations = sqlInteger(db,
                                       "SELECT count(*) FROM sales, cash_sessions s WHERE s.id = ?"
                                       " AND cancelled_at >= s.opened_at"
                                       " AND (s.closed_at IS NULL OR cancelled_at <= s.closed_at)",
                                       id);
    return figures;
}

void expectFigures(const CashSession& session, const SessionFigures& expected, const std::string& what) {
    // A closed session holds the expected cash saved at closing and can also work it out from its
    // totals. Both are compared, so the two can never drift apart unnoticed; for an open session
    // they are the same figure.
    const std::int64_t stored =
        session.closing() ? session.closing()->expectedCashPesos : session.expectedCashPesos();
    EXPECT_EQ(stored, expected.expected) << what;
    EXPECT_EQ(session.expectedCashPesos(), expected.expected) << what;
    EXPECT_EQ(session.totals().cardSalesPesos, expected.card) << what;
    EXPECT_EQ(session.totals().transferSalesPesos, expected.transfer) << what;
    EXPECT_EQ(session.totals().saleCount, expected.sales) << what;
    EXPECT_EQ(session.totals().cancellationCount, expected.cancellations) << what;
}

class Till : public ::testing::Test {
protected:
    // Passes no session: the sale is tied to whichever one is open, or to none. Inside the tests
    // this member hides the free function of the same name, which merely describes a step.
    Sale sell(std::int64_t amount, PaymentMethod method = PaymentMethod::cash,
              std::optional<std::int64_t> received = std::nullopt) {
        FinalizeSaleInput input;
        input.customLines.push_back({.label = QStringLiteral("Varios"), .amountPesos = amount});
        input.paymentMethod = method;
        input.cashReceivedPesos = received;
        return FinalizeSale(db().unitOfWork(), IdGenerator(), Clock()).call(input);
    }
    CashSession openTill(std::int64_t openingFloat) {
        return OpenCashSession(db().unitOfWork(), IdGenerator(), Clock()).call(openingFloat);
    }
    CashMovement move(CashMovementKind kind, std::int64_t amount,
                      const QString& reason = QStringLiteral("pan")) {
        return RecordCashMovement(db().unitOfWork(), IdGenerator(), Clock())
            .call({.kind = kind, .amountPesos = amount, .reason = reason});
    }
    CashSession closeTill(CloseCashSessionInput input) {
        return CloseCashSession(db().unitOfWork(), Clock()).call(input);
    }
    // Needs an open session, as the result of the lookup is used unchecked. With no denominations
    // given, the counted amount is taken from countedPesos.
    CashSession closeOpen(std::int64_t counted) {
        return closeTill({.sessionId = db().cashSessions()->findOpen()->id(),
                          .counts = {},
                          .countedPesos = counted,
                          .leftInDrawerPesos = counted,
                          .note = {}});
    }

    // A function and not a stored reference, because freshStore replaces the whole store and a
    // reference kept from before would dangle.
    SqliteMinimarketDatabase& db() { return **_temp; }
    // A new empty store in place of the one used so far.
    void freshStore() { _temp = std::make_unique<TempStore>(); }

private:
    std::unique_ptr<TempStore> _temp = std::make_unique<TempStore>();
};

TEST_F(Till, ExpectedCashOfEverySessionIsItsFloatSalesMovementsAndCancellationsAndMatchesTheStoredRows) {
    for (const TillCase& c : tillCases) {
        // A new store for each case, since some cases leave their session open and the next one
        // could then not open its own.
        freshStore();
        std::vector<Sale> sales;
        std::vector<CashSessionId> sessions;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Kind::open:
                sessions.push_back(openTill(step.amount).id());
                break;
            case Step::Kind::sell:
                sales.push_back(sell(step.amount, step.method, step.received));
                break;
            case Step::Kind::cashIn:
                move(CashMovementKind::cashIn, step.amount);
                break;
            case Step::Kind::cashOut:
                move(CashMovementKind::cashOut, step.amount);
                break;
            case Step::Kind::cancel:
                // The sales consist of a custom line alone, so there is no stock to return and the
                // stock mode has no bearing on the figures.
                CancelSale(db().unitOfWork(), IdGenerator(), Clock())
                    .call({.saleId = sales.at(step.sale).id(), .stockMode = CancellationStockMode::kept});
                break;
            case Step::Kind::close:
                closeOpen(step.amount);
                break;
            case Step::Kind::openedYesterday: {
                // Built from today's date, so the opening lies before the last midnight whenever
                // the test runs, and the sales that follow get the real current time.
                const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(22, 0));
                const Instant at{std::chrono::milliseconds(yesterday.toMSecsSinceEpoch())};
                // Only the open session is moved back. The time is written with the store's own
                // formatter, as opening times are later compared with cancellation times inside
                // SQL.
                execSql(db(), "UPDATE cash_sessions SET opened_at = ? WHERE closed_at IS NULL",
                        {QString::fromStdString(timestampText(at))});
                break;
            }
            }
        }
        // Stops before the loop, which indexes the expected figures by session.
        ASSERT_EQ(sessions.size(), c.sessions.size()) << c.what;
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const std::string what = std::string(c.what) + ", session " + std::to_string(i + 1);
            const std::optional<CashSession> stored = db().cashSessions()->getById(sessions[i]);
            ASSERT_TRUE(stored) << what;
            expectFigures(*stored, c.sessions[i], what);
            // The second comparison depends on the rows alone, so a running total that went wrong
            // in the same way as the session's own code would still be caught.
            const SessionFigures summed = summedFromRows(db().connection(), sessions[i].value());
            EXPECT_EQ(summed.expected, c.sessions[i].expected) << what;
            EXPECT_EQ(summed.card, c.sessions[i].card) << what;
            EXPECT_EQ(summed.transfer, c.sessions[i].transfer) << what;
            EXPECT_EQ(summed.sales, c.sessions[i].sales) << what;
            EXPECT_EQ(summed.cancellations, c.sessions[i].cancellations) << what;
        }
    }
}

TEST_F(Till, ClosingStoresTheFiguresAsTheyStandAtSavingAndNeverChangesAfterwards) {
    const CashSession opened = openTill(20000);
    // The closing dialog was opened on the figures before this sale; the closing counts it all the same.
    sell(4990, PaymentMethod::cash, 10000);
    // The denominations add up to 20000 + 4000 + 500 + 400 + 50 = 24950. When they are given they
    // decide the count, and the 0 in countedPesos is ignored.
    const CashSession closed = closeTill({.sessionId = opened.id(),
                                          .counts = {{20000, 1}, {1000, 4}, {500, 1}, {100, 4}, {10, 5}},
                                          .countedPesos = 0,
                                          .leftInDrawerPesos = 20000,
                                          .note = QStringLiteral("  faltó una moneda  ")});
    ASSERT_TRUE(closed.closing());
    // The float of 20000 plus the 4990 sold after the session object was read. The 10000 handed
    // over plays no part, as the change goes back out.
    EXPECT_EQ(closed.closing()->expectedCashPesos, 24990);
    EXPECT_EQ(closed.closing()->countedCashPesos, 24950);
    // Counted less expected, so a negative figure means cash is missing: 24950 - 24990. What is
    // withdrawn is the count less the 20000 left behind.
    EXPECT_EQ(closed.closing()->differencePesos(), -40);
    EXPECT_EQ(closed.closing()->withdrawnPesos(), 4950);

    // A sale after the closing belongs to no session, and the closed one stays as stored.
    const Sale later = sell(1000);
    EXPECT_FALSE(later.cashSessionId());
    EXPECT_EQ(sqlInteger(db().connection(),
                         "SELECT count(*) FROM sales WHERE cash_session_id IS NULL AND id = ?",
                         later.id().value()),
              1);
    const std::optional<CashSession> stored = db().cashSessions()->getById(opened.id());
    ASSERT_TRUE(stored && stored->closing());
    EXPECT_EQ(stored->totals(), closed.totals());
    EXPECT_EQ(stored->closing()->expectedCashPesos, 24990);
    EXPECT_EQ(stored->closing()->note, QStringLiteral("faltó una moneda"));
    EXPECT_EQ(stored->closing()->counts,
              (std::vector<DenominationCount>{{20000, 1}, {1000, 4}, {500, 1}, {100, 4}, {10, 5}}));
    // Names the closed session explicitly. With no other session open, a second closing finds
    // nothing to close and cannot overwrite the first.
    EXPECT_THROW(
        closeTill(
            {.sessionId = opened.id(), .counts = {}, .countedPesos = 1, .leftInDrawerPesos = 0, .note = {}}),
        NoOpenCashSessionException);
    // Goes straight to the table, without the use case, to show that the database itself refuses
    // to alter a closing.
    EXPECT_THROW(execSql(db(), "UPDATE cash_sessions SET counted_cash_pesos = 0"), SQLite::Exception);
}

TEST_F(Till, RefusalsWriteNothing) {
    // Unlike a sale, a cash movement cannot exist outside a session.
    EXPECT_THROW(move(CashMovementKind::cashIn, 100), NoOpenCashSessionException);
    EXPECT_THROW(openTill(-1), InvalidArgument);
    EXPECT_EQ(rowCount(db(), "cash_sessions"), 0);
    // A float of 0 is valid, in contrast to the negative one refused above.
    const CashSession opened = openTill(0);
    EXPECT_THROW(openTill(500), CashSessionAlreadyOpenException);
    // A reason of spaces alone counts as missing, and below an amount of 0 is refused as well;
    // both are tried with a session open, so that is not the cause.
    EXPECT_THROW(move(CashMovementKind::cashOut, 100, QStringLiteral("   ")), InvalidArgument);
    EXPECT_THROW(move(CashMovementKind::cashOut, 0), InvalidArgument);
    // What stays in the drawer cannot be more than what was counted.
    EXPECT_THROW(closeTill({.sessionId = opened.id(),
                            .counts = {},
                            .countedPesos = 100,
                            .leftInDrawerPesos = 200,
                            .note = {}}),
                 InvalidArgument);
    EXPECT_EQ(rowCount(db(), "cash_movements"), 0);
    EXPECT_EQ(rowCount(db(), "cash_sessions"), 1);
    // The refused closing must leave the session open, so that it can be closed again with correct
    // amounts.
    EXPECT_TRUE(db().cashSessions()->findOpen());
}

TEST_F(Till, TheNextFloatIsProposedFromWhatTheLastClosingLeft) {
    openTill(1000);
    // 9000 is counted where only the float of 1000 is expected. A difference is recorded and does
    // not prevent the closing.
    closeTill({.sessionId = db().cashSessions()->findOpen()->id(),
               .counts = {},
               .countedPesos = 9000,
               .leftInDrawerPesos = 3000,
               .note = {}});
    openTill(3000);
    closeTill({.sessionId = db().cashSessions()->findOpen()->id(),
               .counts = {},
               .countedPesos = 3000,
               .leftInDrawerPesos = 2500,
               .note = {}});
    // Two closings leave different amounts, 3000 and then 2500, so the right answer shows that the
    // later one was picked.
    const std::optional<CashSession> last = db().cashSessions()->lastClosed();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->closing()->leftInDrawerPesos, 2500);
    const std::vector<CashSession> closings = db().cashSessions()->listClosed();
    ASSERT_EQ(closings.size(), 2U);
    // Closings are listed from the latest to the earliest, so the one with 9000 counted comes
    // second.
    EXPECT_EQ(closings[0].closing()->leftInDrawerPesos, 2500);
    EXPECT_EQ(closings[1].closing()->countedCashPesos, 9000);
}

} // namespace
