#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

// One use of a prepared statement: bind, step, read columns. Giving it back resets the statement and
// clears its bindings, so that no read stays open on the connection and the next use starts clean.
// SQLite failures throw SQLite::Exception with SQLite's own message.
class CachedStatement {
public:
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    CachedStatement& operator=(CachedStatement&&) = delete;
    ~CachedStatement();

    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view utf8);
    void bind(int index, const char* utf8) { bind(index, std::string_view(utf8)); }
    void bind(int index, const QString& text);
    void bindNull(int index);
    template <typename T> void bind(int index, const std::optional<T>& value) {
        if (value) {
            bind(index, *value);
        } else {
            bindNull(index);
        }
    }

    // Moves to the next row; false when there is none.
    bool step();
    // Runs a statement that gives no rows and answers how many rows it changed.
    int execute();

    int columnType(int index) const { return sqlite3_column_type(_statement, index); }
    std::int64_t columnInteger(int index) const { return sqlite3_column_int64(_statement, index); }
    // The column's UTF-8 bytes, valid until the next step.
    std::string_view columnText(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, index));
        return {text, static_cast<std::size_t>(sqlite3_column_bytes(_statement, index))};
    }
    // The name of a result column as written in the query, for messages.
    const char* columnName(int index) const { return sqlite3_column_name(_statement, index); }

private:
    friend class StatementCache;
    CachedStatement(sqlite3_stmt* statement, bool* inUse);

    void check(int resultCode) const;

    sqlite3_stmt* _statement;
    // The cache's flag for this statement, or null for a statement made for this one use.
    bool* _inUse;
};

// The prepared statements of one connection, kept by their SQL text so that repeated calls do not parse
// the SQL again. It must be destroyed before its connection is closed.
class StatementCache {
public:
    explicit StatementCache(sqlite3* connection);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Lends the statement for this SQL text, preparing it on first use. While a statement is lent out,
    // a second request for the same text gets a statement of its own.
    CachedStatement get(std::string_view sql);

    sqlite3* connection() const { return _connection; }

private:
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };

    sqlite3_stmt* prepare(std::string_view sql, unsigned flags) const;

    sqlite3* _connection;
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> _entries;
};

// PRAGMA data_version of the cache's connection: it moves when another connection commits to the file.
std::int64_t dataVersion(StatementCache& statements);
