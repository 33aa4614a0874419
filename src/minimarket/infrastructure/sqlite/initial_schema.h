#pragma once

namespace SQLite {
class Database;
}

// Creates the tables and the index of schema version 1 and writes the default settings rows. Runs inside
// the transaction that opening the store holds.
void createInitialSchema(SQLite::Database& connection);
