/*
 * Exercises the prepared-statement cache against in-memory SQLite databases: what a reused
 * statement may carry over, what a second request for the same SQL gets while the first is in use,
 * and how SQLite's errors come out. Each test builds its cache on the raw handle of its own
 * connection, and a statement goes back to the cache when its variable leaves scope.
 */
#include "minimarket/infrastructure/sqlite/statement_cache.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace {

TEST(StatementCache, ReusedStatementStartsWithoutTheLastBindingsAndHoldsNoRead) {
    SQLite::Database connection(":memory:", SQLite::OPEN_READWRITE);
    StatementCache cache(connection.getHandle());
    // The first column tells whether the parameter is NULL, so a binding left over from an earlier
    // use would read as 0 there.
    const char* sql = "SELECT ?1 IS NULL, ?1";
    {
        auto statement = cache.get(sql);
        statement.bind(1, "primero");
        ASSERT_TRUE(statement.step());
        EXPECT_EQ(statement.columnInteger(0), 0);
        EXPECT_EQ(statement.columnText(1), "primero");
    }
    // Walks the statements prepared on the connection itself, so the cached one is reached without
    // asking the cache. One stepped to a row and not reset counts as busy and holds its read open.
    for (sqlite3_stmt* statement = sqlite3_next_stmt(connection.getHandle(), nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(connection.getHandle(), statement)) {
        EXPECT_FALSE(sqlite3_stmt_busy(statement)) << "a statement given back was left open";
    }

    // Nothing is bound this time. sqlite3_reset alone keeps old bindings, so a reused statement
    // gives 1 here only if they were cleared too.
    auto again = cache.get(sql);
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.columnInteger(0), 1) << "the binding of the last use is gone";
}

TEST(StatementCache, SameTextWhileInUseGetsAStatementOfItsOwn) {
    SQLite::Database connection(":memory:", SQLite::OPEN_READWRITE);
    connection.exec("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2)");
    StatementCache cache(connection.getHandle());
    const char* sql = "SELECT n FROM t WHERE n >= ? ORDER BY n";

    auto outer = cache.get(sql);
    outer.bind(1, std::int64_t{1});
    std::vector<std::int64_t> pairs;
    while (outer.step()) {
        auto inner = cache.get(sql);
        inner.bind(1, outer.columnInteger(0));
        while (inner.step()) {
            pairs.push_back(outer.columnInteger(0) * 10 + inner.columnInteger(0));
        }
    }
    // Outer row 1 pairs with inner rows 1 and 2 (11, 12), outer row 2 with 2 alone (22). One
    // shared statement could not keep the outer loop's place.
    EXPECT_EQ(pairs, (std::vector<std::int64_t>{11, 12, 22}));
}

TEST(StatementCache, ErrorsCarrySqlitesMessage) {
    SQLite::Database connection(":memory:", SQLite::OPEN_READWRITE);
    connection.exec("CREATE TABLE t (n INTEGER NOT NULL)");
    StatementCache cache(connection.getHandle());

    try {
        cache.get("SELEC 1");
        FAIL() << "prepared a wrong statement";
    } catch (const SQLite::Exception& error) {
        EXPECT_STREQ(error.what(), "near \"SELEC\": syntax error");
    }
    try {
        auto insert = cache.get("INSERT INTO t VALUES (?)");
        insert.bindNull(1);
        insert.execute();
        FAIL() << "stored a NULL";
    } catch (const SQLite::Exception& error) {
        EXPECT_STREQ(error.what(), "NOT NULL constraint failed: t.n");
        EXPECT_EQ(error.getExtendedErrorCode(), SQLITE_CONSTRAINT_NOTNULL);
    }
    // The same text as the insert that just failed: the constraint error and the NULL must not
    // stick to the next use.
    auto insert = cache.get("INSERT INTO t VALUES (?)");
    insert.bind(1, std::int64_t{5});
    EXPECT_EQ(insert.execute(), 1);
}

} // namespace
