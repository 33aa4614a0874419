#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <vector>

// The floor of a read: the given queries stepped through with the bare C API, every column of every row
// touched, on the connection given.
class BareReads {
public:
    BareReads(sqlite3* connection, const std::vector<std::string>& queries);
    ~BareReads();
    BareReads(const BareReads&) = delete;
    BareReads& operator=(const BareReads&) = delete;

    // The integers and text bytes read, added up, so that nothing can be optimised away.
    std::int64_t run();

private:
    sqlite3* _connection;
    std::vector<sqlite3_stmt*> _statements;
};

// The floor of reading a table of JSON documents: its (identifier, document) rows stepped through with the
// bare C API on the connection given, and every document parsed by nlohmann into the same JSON type the
// program uses. Gives the number of documents parsed.
std::size_t readAndParseDocuments(sqlite3* connection, const char* query);
