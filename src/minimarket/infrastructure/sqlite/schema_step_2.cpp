#include "minimarket/infrastructure/sqlite/schema_step_2.h"

#include <SQLiteCpp/Database.h>
#include <array>

namespace {

// A session's totals are kept in its row by the transactions that sell, cancel and move cash, so that
// its figures never need a scan of the sales; they are checked against the stored rows by the tests.
// Once closed, a session and everything of it stay as they were (the triggers refuse any change).
constexpr std::array<const char*, 12> upgradeStatements{
    R"sql(CREATE TABLE cash_sessions (
  id TEXT PRIMARY KEY,
  opened_at TEXT NOT NULL,
  opening_float_pesos INTEGER NOT NULL CHECK (opening_float_pesos >= 0),
  cash_sales_pesos INTEGER NOT NULL DEFAULT 0 CHECK (cash_sales_pesos >= 0),
  card_sales_pesos INTEGER NOT NULL DEFAULT 0 CHECK (card_sales_pesos >= 0),
  transfer_sales_pesos INTEGER NOT NULL DEFAULT 0 CHECK (transfer_sales_pesos >= 0),
  sale_count INTEGER NOT NULL DEFAULT 0 CHECK (sale_count >= 0),
  cash_in_pesos INTEGER NOT NULL DEFAULT 0 CHECK (cash_in_pesos >= 0),
  cash_out_pesos INTEGER NOT NULL DEFAULT 0 CHECK (cash_out_pesos >= 0),
  cash_returned_pesos INTEGER NOT NULL DEFAULT 0 CHECK (cash_returned_pesos >= 0),
  cancellation_count INTEGER NOT NULL DEFAULT 0 CHECK (cancellation_count >= 0),
  closed_at TEXT,
  expected_cash_pesos INTEGER,
  counted_cash_pesos INTEGER CHECK (counted_cash_pesos IS NULL OR counted_cash_pesos >= 0),
  left_in_drawer_pesos INTEGER
    CHECK (left_in_drawer_pesos IS NULL OR left_in_drawer_pesos BETWEEN 0 AND counted_cash_pesos),
  closing_note TEXT,
  CHECK ((closed_at IS NULL AND expected_cash_pesos IS NULL AND counted_cash_pesos IS NULL
          AND left_in_drawer_pesos IS NULL AND closing_note IS NULL)
      OR (closed_at IS NOT NULL AND expected_cash_pesos IS NOT NULL AND counted_cash_pesos IS NOT NULL
          AND left_in_drawer_pesos IS NOT NULL))
))sql",
    // At most one session is open.
    R"sql(CREATE UNIQUE INDEX cash_sessions_one_open ON cash_sessions ((closed_at IS NULL))
  WHERE closed_at IS NULL)sql",
    R"sql(CREATE TABLE cash_movements (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES cash_sessions (id) ON DELETE RESTRICT,
  kind TEXT NOT NULL CHECK (kind IN ('cashIn', 'cashOut', 'saleCancellation')),
  amount_pesos INTEGER NOT NULL CHECK (amount_pesos >= 0),
  reason TEXT,
  related_sale_id TEXT REFERENCES sales (id) ON DELETE RESTRICT,
  occurred_at TEXT NOT NULL,
  CHECK ((kind = 'saleCancellation' AND related_sale_id IS NOT NULL AND reason IS NULL)
      OR (kind <> 'saleCancellation' AND related_sale_id IS NULL AND amount_pesos > 0
          AND reason IS NOT NULL AND length(trim(reason)) > 0))
))sql",
    R"sql(CREATE INDEX cash_movements_by_session ON cash_movements (session_id))sql",
    R"sql(CREATE TABLE cash_counts (
  session_id TEXT NOT NULL REFERENCES cash_sessions (id) ON DELETE RESTRICT,
  denomination_pesos INTEGER NOT NULL
    CHECK (denomination_pesos IN (20000, 10000, 5000, 2000, 1000, 500, 100, 50, 10)),
  quantity INTEGER NOT NULL CHECK (quantity >= 0),
  PRIMARY KEY (session_id, denomination_pesos)
))sql",
    // Adding a column with no default rewrites no row: the upgrade takes the same time at any size.
    R"sql(ALTER TABLE sales ADD COLUMN cash_session_id TEXT REFERENCES cash_sessions (id) ON DELETE RESTRICT)sql",
    R"sql(CREATE TRIGGER cash_sessions_closed_stay BEFORE UPDATE ON cash_sessions
  WHEN OLD.closed_at IS NOT NULL
BEGIN
  SELECT RAISE(ABORT, 'closed cash session');
END)sql",
    R"sql(CREATE TRIGGER cash_sessions_closed_kept BEFORE DELETE ON cash_sessions
  WHEN OLD.closed_at IS NOT NULL
BEGIN
  SELECT RAISE(ABORT, 'closed cash session');
END)sql",
    // Movements and counts are written once and never changed.
    R"sql(CREATE TRIGGER cash_movements_kept BEFORE UPDATE ON cash_movements
BEGIN
  SELECT RAISE(ABORT, 'cash movements are never changed');
END)sql",
    R"sql(CREATE TRIGGER cash_counts_kept BEFORE UPDATE ON cash_counts
BEGIN
  SELECT RAISE(ABORT, 'cash counts are never changed');
END)sql",
    R"sql(CREATE TRIGGER cash_movements_only_while_open BEFORE INSERT ON cash_movements
  WHEN (SELECT closed_at FROM cash_sessions WHERE id = NEW.session_id) IS NOT NULL
BEGIN
  SELECT RAISE(ABORT, 'closed cash session');
END)sql",
    R"sql(CREATE TRIGGER cash_counts_only_while_open BEFORE INSERT ON cash_counts
  WHEN (SELECT closed_at FROM cash_sessions WHERE id = NEW.session_id) IS NOT NULL
BEGIN
  SELECT RAISE(ABORT, 'closed cash session');
END)sql",
};

} // namespace

void upgradeToVersion2(SQLite::Database& connection) {
    for (const char* statement : upgradeStatements) {
        connection.exec(statement);
    }
}
