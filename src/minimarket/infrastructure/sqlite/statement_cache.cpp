/*
 * Prepares SQL statements once per text and lends them out as handles that clean up after
 * themselves. A caller gets a handle, binds its parameters, then steps or executes it; the
 * destructor makes the statement ready for the next caller. A text requested while its cached
 * statement is still lent out gets a separate statement that lives only as long as its handle.
 * Handles must be gone before the cache, whose destructor finalizes the kept statements.
 */
#include "minimarket/infrastructure/sqlite/statement_cache.h"

#include <SQLiteCpp/Exception.h>
#include <stdexcept>
#include <utility>

CachedStatement::CachedStatement(sqlite3_stmt* statement, bool* inUse)
    : _statement(statement)
    , _inUse(inUse) {}

// Empties the source, so that only one handle gives the statement back.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : _statement(std::exchange(other._statement, nullptr))
    , _inUse(std::exchange(other._inUse, nullptr)) {}

CachedStatement::~CachedStatement() {
    if (_statement == nullptr) {
        return;
    }
    // Without a flag the statement is not in the cache, so this handle owns it and must finalize
    // it.
    if (_inUse == nullptr) {
        sqlite3_finalize(_statement);
        return;
    }
    // The result of reset repeats the last step's error, which has already been reported.
    sqlite3_reset(_statement);
    // A reset keeps the bound values; without this the next user would inherit them for any
    // parameter it left unbound.
    sqlite3_clear_bindings(_statement);
    *_inUse = false;
}

void CachedStatement::check(int resultCode) const {
    if (resultCode != SQLITE_OK) {
        throw SQLite::Exception(sqlite3_db_handle(_statement), resultCode);
    }
}

void CachedStatement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(_statement, index, value));
}

void CachedStatement::bind(int index, std::string_view utf8) {
    // SQLite takes a null pointer for NULL; an empty text must stay a text.
    if (utf8.data() == nullptr) {
        utf8 = "";
    }
    // SQLITE_TRANSIENT makes SQLite copy the text at once, which the QString overload needs
    // because its UTF-8 buffer dies when it returns.
    check(sqlite3_bind_text64(_statement, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void CachedStatement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bind(index, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void CachedStatement::bindNull(int index) {
    check(sqlite3_bind_null(_statement, index));
}

bool CachedStatement::step() {
    const int resultCode = sqlite3_step(_statement);
    if (resultCode == SQLITE_ROW) {
        return true;
    }
    if (resultCode == SQLITE_DONE) {
        return false;
    }
    throw SQLite::Exception(sqlite3_db_handle(_statement), resultCode);
}

// Runs to the end, dropping any rows. The count is that of the connection's latest INSERT, UPDATE
// or DELETE, so it means nothing after a SELECT.
int CachedStatement::execute() {
    while (step()) {
    }
    return sqlite3_changes(sqlite3_db_handle(_statement));
}

StatementCache::StatementCache(sqlite3* connection)
    : _connection(connection) {}

StatementCache::~StatementCache() {
    for (auto& [sql, entry] : _entries) {
        sqlite3_finalize(entry.statement);
    }
}

sqlite3_stmt* StatementCache::prepare(std::string_view sql, unsigned flags) const {
    sqlite3_stmt* statement = nullptr;
    const int resultCode =
        sqlite3_prepare_v3(_connection, sql.data(), static_cast<int>(sql.size()), flags, &statement, nullptr);
    if (resultCode != SQLITE_OK) {
        throw SQLite::Exception(_connection, resultCode);
    }
    return statement;
}

CachedStatement StatementCache::get(std::string_view sql) {
    auto found = _entries.find(sql);
    if (found == _entries.end()) {
        sqlite3_stmt* statement = prepare(sql, SQLITE_PREPARE_PERSISTENT);
        found = _entries.emplace(std::string(sql), Entry{statement, false}).first;
    }
    Entry& entry = found->second;
    // Sharing the statement would reset and rebind it under the caller still reading it.
    if (entry.inUse) {
        return CachedStatement(prepare(sql, 0), nullptr);
    }
    entry.inUse = true;
    // The handle clears this flag through its pointer, so an entry must not move while its
    // statement is lent out.
    return CachedStatement(entry.statement, &entry.inUse);
}

// SQLite changes this value when another connection commits to the file, not for this connection's
// own commits; it is only useful compared with an earlier reading.
std::int64_t dataVersion(StatementCache& statements) {
    auto statement = statements.get("PRAGMA data_version");
    if (!statement.step()) {
        throw std::runtime_error("PRAGMA data_version gave no value");
    }
    return statement.columnInteger(0);
}
