#include "minimarket/infrastructure/sqlite/active_products.h"

#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace {

// Past this many written rows (an import, say) a full read costs less than reading them one by one.
constexpr std::size_t writtenRowsWorthReading = 1000;

// A key whose byte order is SQLite's NOCASE order: the UTF-8 bytes with only the ASCII letters folded
// (std::string compares bytes as unsigned, then length, as NOCASE does).
std::string nocaseKey(std::string_view utf8) {
    std::string key(utf8);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return key;
}

// The row's number follows the columns that productFromRow maps.
const std::string listActiveSql =
    std::string("SELECT ") + productColumns + ", rowid FROM products WHERE archived_at IS NULL";
const std::string readRowSql =
    std::string("SELECT ") + productColumns + ", rowid FROM products WHERE rowid = ? AND archived_at IS NULL";
constexpr int rowidColumn = productColumnCount;

} // namespace

ActiveProducts::ActiveProducts(StatementCache& statements)
    : _statements(statements) {}

ProductList ActiveProducts::list() {
    if (sqlite3_get_autocommit(_statements.connection()) == 0) {
        return readAll().products;
    }
    return upToDate().products;
}

ProductList ActiveProducts::replenishmentCandidates() {
    if (sqlite3_get_autocommit(_statements.connection()) == 0) {
        return readAll().candidates;
    }
    return upToDate().candidates;
}

void ActiveProducts::rowWritten(std::int64_t row) {
    if (_written.size() == writtenRowsWorthReading) {
        _writtenOverflowed = true;
    } else {
        _written.push_back(row);
    }
}

const ActiveProducts::Kept& ActiveProducts::upToDate() {
    try {
        const std::int64_t version = dataVersion(_statements);
        if (!_kept || _kept->dataVersion != version || _writtenOverflowed || !applyWrittenRows(*_kept)) {
            _kept.reset();
            _kept = readAll();
            _kept->dataVersion = version;
        }
    } catch (...) {
        _kept.reset();
        throw;
    }
    _written.clear();
    _writtenOverflowed = false;
    return *_kept;
}

ActiveProducts::Kept ActiveProducts::readAll() {
    struct Read {
        std::string key;
        std::int64_t row;
        Product product;
    };
    std::vector<Read> read;
    auto statement = _statements.get(listActiveSql);
    while (statement.step()) {
        // Mapped first: the mapping checks that the name is text before its bytes are taken.
        Product product = productFromRow(statement);
        read.push_back({nocaseKey(statement.columnText(productNameColumn)),
                        statement.columnInteger(rowidColumn), std::move(product)});
    }
    // Sorted here rather than with ORDER BY name COLLATE NOCASE: SQLite sorts whole rows, which for a large
    // catalogue costs several times the read itself.
    std::sort(read.begin(), read.end(),
              [](const Read& a, const Read& b) { return std::tie(a.key, a.row) < std::tie(b.key, b.row); });
    Kept kept;
    std::vector<Product> products;
    products.reserve(read.size());
    kept.positions.reserve(read.size());
    for (Read& each : read) {
        kept.positions.emplace(each.row, products.size());
        products.push_back(std::move(each.product));
    }
    kept.products = ProductList(std::move(products));
    kept.candidates = replenishmentCandidatesOf(kept.products);
    return kept;
}

bool ActiveProducts::applyWrittenRows(Kept& kept) {
    if (_written.empty()) {
        return true;
    }
    std::sort(_written.begin(), _written.end());
    _written.erase(std::unique(_written.begin(), _written.end()), _written.end());
    std::vector<std::pair<std::size_t, Product>> replacements;
    for (const std::int64_t row : _written) {
        auto statement = _statements.get(readRowSql);
        statement.bind(1, row);
        const bool active = statement.step();
        const auto listedAt = kept.positions.find(row);
        if (listedAt == kept.positions.end()) {
            if (active) {
                return false; // a product added, or brought back
            }
            continue; // written, and rolled back or archived, without ever being listed
        }
        if (!active) {
            return false; // archived or gone
        }
        Product product = productFromRow(statement);
        const Product& listed = kept.products[listedAt->second];
        if (product.id() != listed.id() || product.name() != listed.name()) {
            return false; // its place in the list may have changed
        }
        replacements.emplace_back(listedAt->second, std::move(product));
    }
    if (replacements.empty()) {
        return true; // nothing listed changed: the lists stay the very same
    }
    kept.products = kept.products.withReplaced(replacements);
    kept.candidates = replenishmentCandidatesOf(kept.products);
    return true;
}
