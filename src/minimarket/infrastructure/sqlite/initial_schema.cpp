/*
 * Fills an empty database: it runs the CREATE statements in the order of their array, then inserts
 * the default settings through one reused statement. The rules on rows sit in the tables
 * themselves as CHECK, UNIQUE and REFERENCES clauses, so they bind whatever code writes later. A
 * statement that fails throws out of the function, which opens no transaction and undoes nothing;
 * that is left to the caller's transaction.
 */
#include "minimarket/infrastructure/sqlite/initial_schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <array>
#include <utility>

namespace {

// Tables stand before those that refer to them, and products before its index, which could not be
// created without it. The index covers active products only: once a product with code 123 is
// archived, another may take 123, and the first cannot become active again while that one holds
// it. A sale has a cash total exactly when it is paid in cash, and stock on hand has no lower
// bound, so it may go below zero. SQLite enforces the REFERENCES clauses only on connections with
// foreign_keys on. The array's size must match its entries, as a spare one would be a null
// statement.
constexpr std::array<const char*, 8> createStatements{
    R"sql(CREATE TABLE store_settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
))sql",
    R"sql(CREATE TABLE categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL
))sql",
    R"sql(CREATE TABLE products (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  code TEXT,
  product_type TEXT NOT NULL CHECK (product_type IN ('standard', 'weighed')),
  stock_unit TEXT NOT NULL CHECK (stock_unit IN ('unit', 'gram')),
  sale_price_pesos INTEGER NOT NULL CHECK (sale_price_pesos >= 0),
  stock_tracking INTEGER NOT NULL CHECK (stock_tracking IN (0, 1)),
  stock_on_hand INTEGER,
  stock_threshold INTEGER CHECK (stock_threshold IS NULL OR stock_threshold >= 0),
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  CHECK ((stock_tracking = 1 AND stock_on_hand IS NOT NULL)
      OR (stock_tracking = 0 AND stock_on_hand IS NULL)),
  CHECK (stock_threshold IS NULL OR stock_tracking = 1)
))sql",
    R"sql(CREATE UNIQUE INDEX products_active_code_unique ON products (code)
  WHERE code IS NOT NULL AND archived_at IS NULL)sql",
    R"sql(CREATE TABLE product_categories (
  product_id TEXT NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
  category_id TEXT NOT NULL REFERENCES categories (id) ON DELETE RESTRICT,
  PRIMARY KEY (product_id, category_id)
))sql",
    R"sql(CREATE TABLE sales (
  id TEXT PRIMARY KEY,
  occurred_at TEXT NOT NULL,
  payment_method TEXT NOT NULL CHECK (payment_method IN ('cash', 'card', 'transfer')),
  gross_total_pesos INTEGER NOT NULL CHECK (gross_total_pesos >= 0),
  cash_total_pesos INTEGER CHECK (cash_total_pesos IS NULL OR cash_total_pesos >= 0),
  cash_rounding_delta_pesos INTEGER NOT NULL,
  cash_received_pesos INTEGER CHECK (cash_received_pesos IS NULL OR cash_received_pesos >= 0),
  cancelled_at TEXT,
  cancellation_stock_mode TEXT
    CHECK (cancellation_stock_mode IS NULL OR cancellation_stock_mode IN ('restored', 'kept')),
  CHECK ((payment_method = 'cash' AND cash_total_pesos IS NOT NULL)
      OR (payment_method <> 'cash' AND cash_total_pesos IS NULL))
))sql",
    R"sql(CREATE TABLE sale_lines (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES sales (id) ON DELETE RESTRICT,
  line_order INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('product', 'custom')),
  product_id TEXT REFERENCES products (id) ON DELETE RESTRICT,
  label TEXT NOT NULL,
  product_code_snapshot TEXT,
  product_type_snapshot TEXT
    CHECK (product_type_snapshot IS NULL OR product_type_snapshot IN ('standard', 'weighed')),
  stock_unit_snapshot TEXT CHECK (stock_unit_snapshot IS NULL OR stock_unit_snapshot IN ('unit', 'gram')),
  quantity_normalized INTEGER CHECK (quantity_normalized IS NULL OR quantity_normalized > 0),
  unit_price_pesos INTEGER CHECK (unit_price_pesos IS NULL OR unit_price_pesos >= 0),
  subtotal_pesos INTEGER NOT NULL CHECK (subtotal_pesos > 0),
  CHECK ((kind = 'product' AND product_id IS NOT NULL AND quantity_normalized IS NOT NULL
          AND unit_price_pesos IS NOT NULL)
      OR (kind = 'custom' AND product_id IS NULL AND quantity_normalized IS NULL
          AND unit_price_pesos IS NULL))
))sql",
    R"sql(CREATE TABLE stock_movements (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES products (id) ON DELETE RESTRICT,
  product_name_snapshot TEXT NOT NULL,
  reason TEXT NOT NULL
    CHECK (reason IN ('sale', 'saleCancellation', 'replenishment', 'correction', 'spoilage', 'other')),
  delta_normalized INTEGER NOT NULL CHECK (delta_normalized <> 0),
  stock_after_normalized INTEGER NOT NULL,
  related_sale_id TEXT REFERENCES sales (id) ON DELETE RESTRICT,
  note TEXT,
  occurred_at TEXT NOT NULL
))sql",
};

// Numbers are kept as text too, since the value column is TEXT; a reader has to convert them.
constexpr std::array<std::pair<const char*, const char*>, 4> defaultSettings{{
    {"preset", "minimarket"},
    {"preset_version", "1"},
    {"currency", "CLP"},
    {"iva_rate_percent", "19"},
}};

} // namespace

// Meant for a database without these tables: no statement says IF NOT EXISTS, so a second run
// throws at the first one.
void createInitialSchema(SQLite::Database& connection) {
    for (const char* statement : createStatements) {
        connection.exec(statement);
    }
    // Prepared only now because SQLite compiles a statement against existing tables.
    SQLite::Statement insert(connection, "INSERT INTO store_settings (key, value) VALUES (?, ?)");
    for (const auto& [key, value] : defaultSettings) {
        insert.bind(1, key);
        insert.bind(2, value);
        insert.exec();
        // SQLite refuses new values on a statement that has run and was not reset.
        insert.reset();
    }
}
