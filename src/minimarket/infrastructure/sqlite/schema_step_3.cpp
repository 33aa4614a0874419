#include "minimarket/infrastructure/sqlite/schema_step_3.h"

#include <SQLiteCpp/Database.h>
#include <array>

namespace {

// The summaries that the program keeps of every sale hold the number in 32 bits: the check keeps a
// number that would not fit out of the file. A column added to a table that holds rows cannot be NOT
// NULL without a default, so the triggers refuse a sale stored, or changed, without one.
constexpr std::array<const char*, 5> upgradeStatements{
    "ALTER TABLE sales ADD COLUMN sale_number INTEGER CHECK (sale_number BETWEEN 1 AND 4294967295)",
    R"sql(UPDATE sales SET sale_number = numbered.number
FROM (SELECT rowid AS row, row_number() OVER (ORDER BY rowid) AS number FROM sales) AS numbered
WHERE sales.rowid = numbered.row)sql",
    "CREATE UNIQUE INDEX sales_sale_number_unique ON sales (sale_number)",
    R"sql(CREATE TRIGGER sales_sale_number_on_insert BEFORE INSERT ON sales
WHEN NEW.sale_number IS NULL
BEGIN SELECT RAISE(ABORT, 'sales.sale_number is required'); END)sql",
    R"sql(CREATE TRIGGER sales_sale_number_on_update BEFORE UPDATE OF sale_number ON sales
WHEN NEW.sale_number IS NULL
BEGIN SELECT RAISE(ABORT, 'sales.sale_number is required'); END)sql",
};

} // namespace

void upgradeToVersion3(SQLite::Database& connection) {
    for (const char* statement : upgradeStatements) {
        connection.exec(statement);
    }
}
