#pragma once

namespace SQLite {
class Database;
}

// Version 4: what goods cost. Products gain their net cost, sale lines the cost of their product when
// they were sold, stock movements the reception that brought the goods; receptions and their lines are
// new tables. Existing rows keep every value they had: the new columns start empty.
void upgradeToVersion4(SQLite::Database& connection);
