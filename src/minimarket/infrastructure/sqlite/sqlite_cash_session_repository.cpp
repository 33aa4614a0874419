/*
 * Stores till sessions, their cash movements and their closing counts through prepared statements
 * taken from a shared cache. A session starts as a row without a closing time, gathers totals and
 * movements while it is open, and ends with one update that fills the closing columns. The updates
 * match only a session that is still open and throw StateError when they change no row. No method
 * starts a transaction, so a caller that needs several writes to hold together has to wrap them in
 * one.
 */
#include "minimarket/infrastructure/sqlite/sqlite_cash_session_repository.h"

#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <string>

namespace {

// sessionFromRow reads these columns by position, from 0 for id to 15 for closing_note, so a
// change of order here needs the same change there. A macro lets the compiler join the list into
// each constant query.
#define SESSION_COLUMNS                                                                                      \
    "id, opened_at, opening_float_pesos, cash_sales_pesos, card_sales_pesos, transfer_sales_pesos, "         \
    "sale_count, cash_in_pesos, cash_out_pesos, cash_returned_pesos, cancellation_count, closed_at, "        \
    "expected_cash_pesos, counted_cash_pesos, left_in_drawer_pesos, closing_note"

constexpr char openSessionSql[] = "SELECT " SESSION_COLUMNS " FROM cash_sessions WHERE closed_at IS NULL";
constexpr char sessionByIdSql[] = "SELECT " SESSION_COLUMNS " FROM cash_sessions WHERE id = ?";
// Newest closing first; the time stamps' text sorts as the times do.
constexpr char closedSessionsSql[] =
    "SELECT " SESSION_COLUMNS
    " FROM cash_sessions WHERE closed_at IS NOT NULL ORDER BY closed_at DESC, rowid DESC";
// The same order as the full list above, cut to its first row. Of two sessions closed at the same
// stored time, the one with the higher rowid comes first.
constexpr char lastClosedSql[] =
    "SELECT " SESSION_COLUMNS
    " FROM cash_sessions WHERE closed_at IS NOT NULL ORDER BY closed_at DESC, rowid DESC LIMIT 1";
constexpr char insertSessionSql[] =
    "INSERT INTO cash_sessions (id, opened_at, opening_float_pesos) VALUES (?, ?, ?)";
// Adds to what is stored instead of replacing it, so the caller does not have to read the totals
// first. The last condition makes a closed session match no row.
constexpr char addToTotalsSql[] =
    "UPDATE cash_sessions SET cash_sales_pesos = cash_sales_pesos + ?, card_sales_pesos = card_sales_pesos + "
    "?,"
    " transfer_sales_pesos = transfer_sales_pesos + ?, sale_count = sale_count + ?,"
    " cash_in_pesos = cash_in_pesos + ?, cash_out_pesos = cash_out_pesos + ?,"
    " cash_returned_pesos = cash_returned_pesos + ?, cancellation_count = cancellation_count + ?"
    " WHERE id = ? AND closed_at IS NULL";
constexpr char insertMovementSql[] = "INSERT INTO cash_movements (id, session_id, kind, amount_pesos, reason,"
                                     " related_sale_id, occurred_at) VALUES (?, ?, ?, ?, ?, ?, ?)";
// The left join keeps movements that have no related sale; their last column is then NULL. Both
// tables have an occurred_at: the movement's is column 5, the sale's column 6.
constexpr char movementsSql[] =
    "SELECT m.id, m.kind, m.amount_pesos, m.reason, m.related_sale_id, m.occurred_at, s.occurred_at"
    " FROM cash_movements m LEFT JOIN sales s ON s.id = m.related_sale_id"
    " WHERE m.session_id = ? ORDER BY m.rowid";
constexpr char insertCountSql[] =
    "INSERT INTO cash_counts (session_id, denomination_pesos, quantity) VALUES (?, ?, ?)";
constexpr char countsSql[] = "SELECT denomination_pesos, quantity FROM cash_counts WHERE session_id = ? "
                             "ORDER BY denomination_pesos DESC";
// Matching only an open session keeps a second closing from overwriting the first.
constexpr char closeSql[] =
    "UPDATE cash_sessions SET closed_at = ?, expected_cash_pesos = ?, counted_cash_pesos = ?,"
    " left_in_drawer_pesos = ?, closing_note = ? WHERE id = ? AND closed_at IS NULL";

#undef SESSION_COLUMNS

// Tells a NULL column from an empty text: the first gives no value, the second an empty string.
std::optional<QString> optionalString(const CachedStatement& row, int index) {
    if (row.columnType(index) == SQLITE_NULL) {
        return std::nullopt;
    }
    return textFromRow(row, index);
}

Instant timeFromRow(const CachedStatement& row, int index) {
    return parseTimestampText(row.columnText(index));
}

// Builds a session from a row selected with SESSION_COLUMNS. It does not read the counts by
// denomination, which are in a table of their own; getById adds them.
CashSession sessionFromRow(const CachedStatement& row) {
    CashSessionFields fields{
        .id = CashSessionId(textFromRow(row, 0)),
        .openedAt = timeFromRow(row, 1),
        .openingFloatPesos = row.columnInteger(2),
        .totals =
            CashSessionTotals{
                .cashSalesPesos = row.columnInteger(3),
                .cardSalesPesos = row.columnInteger(4),
                .transferSalesPesos = row.columnInteger(5),
                .saleCount = row.columnInteger(6),
                .cashInPesos = row.columnInteger(7),
                .cashOutPesos = row.columnInteger(8),
                .cashReturnedPesos = row.columnInteger(9),
                .cancellationCount = row.columnInteger(10),
            },
        .closing = std::nullopt,
    };
    // closed_at alone decides whether the session has a closing; while it is NULL the other
    // closing columns are not read.
    if (row.columnType(11) != SQLITE_NULL) {
        fields.closing = CashClosing{
            .closedAt = timeFromRow(row, 11),
            .expectedCashPesos = row.columnInteger(12),
            .countedCashPesos = row.columnInteger(13),
            .leftInDrawerPesos = row.columnInteger(14),
            .note = optionalString(row, 15),
            .counts = {},
        };
    }
    return CashSession(std::move(fields));
}

class SqliteCashSessionRepository final : public CashSessionRepository {
public:
    explicit SqliteCashSessionRepository(StatementCache& statements)
        : _statements(statements) {}

    // Takes the first row without looking for another, so it relies on there being at most one
    // open session.
    std::optional<CashSession> findOpen() override {
        auto statement = _statements.get(openSessionSql);
        if (!statement.step()) {
            return std::nullopt;
        }
        return sessionFromRow(statement);
    }

    // The one read here that also fills in the counts of a closed session. An open session is
    // returned as soon as its row is read, and an unknown identifier gives no value.
    std::optional<CashSession> getById(const CashSessionId& id) override {
        // Declared outside the block so that it outlives the statement, which is destroyed before
        // the counts statement is taken from the cache.
        std::optional<CashSession> session;
        {
            auto statement = _statements.get(sessionByIdSql);
            statement.bind(1, id.value());
            if (!statement.step()) {
                return std::nullopt;
            }
            session.emplace(sessionFromRow(statement));
        }
        if (!session->closing()) {
            return session;
        }
        // The counts go into a copy of the fields, from which the session is then built again. The
        // closing is present here, as the check above returned otherwise.
        CashSessionFields fields = session->fields();
        auto statement = _statements.get(countsSql);
        statement.bind(1, id.value());
        while (statement.step()) {
            fields.closing->counts.push_back({statement.columnInteger(0), statement.columnInteger(1)});
        }
        return CashSession(std::move(fields));
    }

    void insertOpened(const CashSession& session) override {
        auto statement = _statements.get(insertSessionSql);
        statement.bind(1, session.id().value());
        statement.bind(2, timestampText(session.openedAt()));
        statement.bind(3, session.openingFloatPesos());
        statement.execute();
    }

    // Takes differences, not new totals: with 10000 of cash sales stored, a change of 2500 leaves
    // 12500, and a field of 0 leaves its total as it was.
    void addToTotals(const CashSessionId& id, const CashSessionTotals& change) override {
        auto statement = _statements.get(addToTotalsSql);
        statement.bind(1, change.cashSalesPesos);
        statement.bind(2, change.cardSalesPesos);
        statement.bind(3, change.transferSalesPesos);
        statement.bind(4, change.saleCount);
        statement.bind(5, change.cashInPesos);
        statement.bind(6, change.cashOutPesos);
        statement.bind(7, change.cashReturnedPesos);
        statement.bind(8, change.cancellationCount);
        statement.bind(9, id.value());
        // No row matches when the identifier is unknown or the session is already closed.
        if (statement.execute() != 1) {
            throw StateError("Cash session update failed for " + id.value().toStdString());
        }
    }

    // Writes the movement only. The session's running totals do not follow from it; they change
    // through addToTotals.
    void insertMovement(const CashMovement& movement) override {
        auto statement = _statements.get(insertMovementSql);
        statement.bind(1, movement.id());
        statement.bind(2, movement.sessionId().value());
        statement.bind(3, storedName(movement.kind()));
        statement.bind(4, movement.amountPesos());
        statement.bind(5, movement.reason());
        if (movement.relatedSaleId()) {
            statement.bind(6, movement.relatedSaleId()->value());
        } else {
            statement.bindNull(6);
        }
        statement.bind(7, timestampText(movement.occurredAt()));
        statement.execute();
    }

    std::vector<CashMovement> listMovements(const CashSessionId& id) override {
        auto statement = _statements.get(movementsSql);
        statement.bind(1, id.value());
        std::vector<CashMovement> movements;
        while (statement.step()) {
            // Column 4 holds the sale's identifier and column 6 its time from the join. Each is
            // tested for NULL by itself, so a missing sale time is never parsed.
            const std::optional<QString> saleId = optionalString(statement, 4);
            movements.emplace_back(CashMovementFields{
                .id = textFromRow(statement, 0),
                .sessionId = id,
                .kind = enumFromStoredName<CashMovementKind>(statement.columnText(1)),
                .amountPesos = statement.columnInteger(2),
                .reason = optionalString(statement, 3),
                .relatedSaleId = saleId ? std::optional(SaleId(*saleId)) : std::nullopt,
                .occurredAt = timeFromRow(statement, 5),
                .relatedSaleOccurredAt = statement.columnType(6) == SQLITE_NULL
                                             ? std::nullopt
                                             : std::optional(timeFromRow(statement, 6)),
            });
        }
        return movements;
    }

    // Counts and closing are separate statements, so they stand or fall together only inside a
    // transaction: when the last update throws, the counts are already written.
    void close(const CashSessionId& id, const CashClosing& closing) override {
        // The counts first: once the session is closed, nothing more of it can be written.
        for (const DenominationCount& count : closing.counts) {
            auto statement = _statements.get(insertCountSql);
            statement.bind(1, id.value());
            statement.bind(2, count.denominationPesos);
            statement.bind(3, count.quantity);
            statement.execute();
        }
        auto statement = _statements.get(closeSql);
        statement.bind(1, timestampText(closing.closedAt));
        statement.bind(2, closing.expectedCashPesos);
        statement.bind(3, closing.countedCashPesos);
        statement.bind(4, closing.leftInDrawerPesos);
        statement.bind(5, closing.note);
        statement.bind(6, id.value());
        if (statement.execute() != 1) {
            throw StateError("Cash session closing failed for " + id.value().toStdString());
        }
    }

    // These sessions carry their closing figures but an empty list of counts; getById gives a
    // session with its counts.
    std::vector<CashSession> listClosed() override {
        auto statement = _statements.get(closedSessionsSql);
        std::vector<CashSession> sessions;
        while (statement.step()) {
            sessions.push_back(sessionFromRow(statement));
        }
        return sessions;
    }

    std::optional<CashSession> lastClosed() override {
        auto statement = _statements.get(lastClosedSql);
        if (!statement.step()) {
            return std::nullopt;
        }
        return sessionFromRow(statement);
    }

private:
    // Borrowed, not owned: the cache has to outlive the repository.
    StatementCache& _statements;
};

} // namespace

// The caller owns the repository and has to let go of it before the cache is destroyed.
std::unique_ptr<CashSessionRepository> makeCashSessionRepository(StatementCache& statements) {
    return std::make_unique<SqliteCashSessionRepository>(statements);
}
