/*
 * Times plain SQLite reads, as two variants. BareReads prepares its queries once, in the
 * constructor, and run() steps through them as often as it is called, so that preparation stays
 * out of the repeated work. readAndParseDocuments() prepares, steps and finalizes within a single
 * call. Both turn an SQLite failure into a std::runtime_error.
 */
#include "support/bare_reads.h"

#include "types/json_fields.h"

#include <stdexcept>

namespace {

void check(sqlite3* connection, int resultCode, int expected = SQLITE_OK) {
    if (resultCode != expected) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
}

} // namespace

BareReads::BareReads(sqlite3* connection, const std::vector<std::string>& queries)
    : _connection(connection) {
    for (const std::string& sql : queries) {
        sqlite3_stmt* statement = nullptr;
        check(_connection, sqlite3_prepare_v2(_connection, sql.c_str(), -1, &statement, nullptr));
        _statements.push_back(statement);
    }
}

BareReads::~BareReads() {
    for (sqlite3_stmt* statement : _statements) {
        sqlite3_finalize(statement);
    }
}

std::int64_t BareReads::run() {
    std::int64_t read = 0;
    for (sqlite3_stmt* statement : _statements) {
        const int columns = sqlite3_column_count(statement);
        int result = SQLITE_ROW;
        // The loop ends on SQLITE_DONE or on an error, and the check after it tells the two apart.
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column) {
                if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
                    // Integers add their value, other types the length of their text form, and
                    // NULL adds nothing.
                    read += sqlite3_column_int64(statement, column);
                } else if (sqlite3_column_text(statement, column) != nullptr) {
                    read += sqlite3_column_bytes(statement, column);
                }
            }
        }
        check(_connection, result, SQLITE_DONE);
        // Rewinds the statement so that the next run() starts from the first row again.
        sqlite3_reset(statement);
    }
    return read;
}

std::size_t readAndParseDocuments(sqlite3* connection, const char* query) {
    sqlite3_stmt* statement = nullptr;
    check(connection, sqlite3_prepare_v2(connection, query, -1, &statement, nullptr));
    std::size_t parsed = 0;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const Json document = Json::parse(text, text + sqlite3_column_bytes(statement, 1));
        parsed += document.is_object() ? 1 : 0;
    }
    // Finalized before the check, so that a failed step doesn't leave the statement open.
    sqlite3_finalize(statement);
    check(connection, result, SQLITE_DONE);
    return parsed;
}
