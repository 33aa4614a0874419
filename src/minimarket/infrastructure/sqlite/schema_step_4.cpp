/*
 * Takes a store from schema version 3 to version 4 by running a fixed list of SQL statements in
 * order on the connection it is given. It neither opens a transaction nor records the new version:
 * both belong to the caller, whose rollback undoes the earlier statements when a later one throws.
 */
#include "minimarket/infrastructure/sqlite/schema_step_4.h"

#include <SQLiteCpp/Database.h>
#include <array>

namespace {

// The receptions table comes before its index, which cannot be created without it. In the added
// cost columns NULL stands for no stored cost, which differs from a cost of 0. A sale line whose
// kind is not 'product' has to keep NULL: a unit cost of 500 on one is refused.
constexpr std::array<const char*, 6> statements{
    R"sql(ALTER TABLE products ADD COLUMN cost_pesos INTEGER
  CHECK (cost_pesos IS NULL OR cost_pesos >= 0))sql",
    R"sql(ALTER TABLE sale_lines ADD COLUMN unit_cost_pesos INTEGER
  CHECK (unit_cost_pesos IS NULL OR (unit_cost_pesos >= 0 AND kind = 'product')))sql",
    R"sql(CREATE TABLE receptions (
  id TEXT PRIMARY KEY,
  received_at TEXT NOT NULL,
  supplier TEXT NOT NULL CHECK (trim(supplier) <> ''),
  document_kind TEXT CHECK (document_kind IS NULL OR document_kind IN ('invoice', 'dispatchNote')),
  document_number TEXT,
  CHECK (document_number IS NULL OR document_kind IS NOT NULL)
))sql",
    R"sql(CREATE TABLE reception_lines (
  id TEXT PRIMARY KEY,
  reception_id TEXT NOT NULL REFERENCES receptions (id) ON DELETE RESTRICT,
  line_order INTEGER NOT NULL,
  product_id TEXT NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
  product_name_snapshot TEXT NOT NULL,
  product_type_snapshot TEXT NOT NULL CHECK (product_type_snapshot IN ('standard', 'weighed')),
  quantity_normalized INTEGER NOT NULL CHECK (quantity_normalized > 0),
  unit_cost_pesos INTEGER NOT NULL CHECK (unit_cost_pesos >= 0),
  line_cost_pesos INTEGER NOT NULL CHECK (line_cost_pesos >= 0),
  UNIQUE (reception_id, line_order)
))sql",
    // Only a NULL default lets a column with a foreign key be added to a table that holds rows.
    R"sql(ALTER TABLE stock_movements ADD COLUMN related_reception_id TEXT
  REFERENCES receptions (id) ON DELETE RESTRICT)sql",
    // Receptions are listed newest first.
    R"sql(CREATE INDEX receptions_by_time ON receptions (received_at))sql",
};

} // namespace

void upgradeToVersion4(SQLite::Database& connection) {
    // Running the list twice on one file fails at the first ADD COLUMN, since the column is
    // already there.
    for (const char* statement : statements) {
        connection.exec(statement);
    }
}
