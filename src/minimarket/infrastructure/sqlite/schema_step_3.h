#pragma once

namespace SQLite {
class Database;
}

// Schema version 3: every sale gets a number a person can read out ("Venta N° 1234"). The sales stored
// before are numbered in the order they were stored (their row order, which a VACUUM or a copy keeps even
// where it renumbers the rows); every later sale takes one more than the highest number stored, inside
// the transaction that stores it. A unique index keeps two sales from sharing a number. Runs inside the
// transaction that opening the store holds.
void upgradeToVersion3(SQLite::Database& connection);
