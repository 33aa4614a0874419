/*
 * Hooks SQLite's statement trace on a connection for the object's lifetime, and counts the
 * statements whose SQL contains the text.
 */
#pragma once

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>
#include <string>
#include <string_view>

// Counts the statements run on one connection whose SQL holds a text.
class StatementsRun {
public:
    StatementsRun(SQLite::Database& connection, std::string text)
        : _connection(connection.getHandle())
        , _text(std::move(text)) {
        // SQLite keeps this raw pointer and one trace callback per connection: the object must
        // stay at its address, and a second counter on the same connection replaces the first.
        sqlite3_trace_v2(_connection, SQLITE_TRACE_STMT, &StatementsRun::traced, this);
    }
    ~StatementsRun() { sqlite3_trace_v2(_connection, 0, nullptr, nullptr); }
    StatementsRun(const StatementsRun&) = delete;
    StatementsRun& operator=(const StatementsRun&) = delete;

    int count() const { return _count; }

private:
    static int traced(unsigned, void* self, void* statement, void*) {
        auto& run = *static_cast<StatementsRun*>(self);
        // This is the SQL as prepared, with its placeholders, so bound values never match.
        if (std::string_view(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).find(run._text) !=
            std::string_view::npos) {
            ++run._count;
        }
        return 0;
    }

    sqlite3* _connection;
    std::string _text;
    int _count = 0;
};
