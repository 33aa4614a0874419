#pragma once

namespace SQLite {
class Database;
}

// Version 2: the till. Sessions with their opening float, running totals and closing; their cash
// movements and their counts by denomination; and on every sale the session it was charged in (none for
// the sales stored before). Runs inside the transaction of the upgrade and rewrites no existing row.
void upgradeToVersion2(SQLite::Database& connection);
