/*
 * Reads sales and their lines from SQLite, mostly by row numbers kept from earlier, which are
 * checked as they are used: each line row must carry the sale's identifier, and as many must turn
 * up as were counted. The batch read joins wanted rows that are near into ascending scans and
 * hands each row to its sale with a cursor that only moves forward. A sale that fails a check
 * comes back empty, so that the caller can read it another way.
 */
#include "minimarket/infrastructure/sqlite/sale_rows.h"

#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"

#include <algorithm>

namespace {

const std::string saleByIdSql =
    std::string("SELECT ") + saleSummaryColumns + " FROM sales WHERE id = ? LIMIT 1";
const std::string saleAtRowSql = std::string("SELECT ") + saleSummaryColumns + " FROM sales WHERE rowid = ?";
const std::string linesOfSaleSql =
    std::string("SELECT ") + saleLineColumns + " FROM sale_lines WHERE sale_id = ? ORDER BY line_order ASC";
const std::string linesBetweenRowsSql =
    std::string("SELECT ") + saleLineColumns + " FROM sale_lines WHERE rowid BETWEEN ? AND ? ORDER BY rowid";
const std::string lineAtRowSql =
    std::string("SELECT ") + saleLineColumns + " FROM sale_lines WHERE rowid = ?";
const std::string salesBetweenRowsSql =
    std::string("SELECT ") + saleSummaryColumns + " FROM sales WHERE rowid BETWEEN ? AND ? ORDER BY rowid";
const std::string lineRowsBetweenSql = std::string("SELECT ") + saleLineColumns +
                                       ", rowid FROM sale_lines WHERE rowid BETWEEN ? AND ? ORDER BY rowid";
// Counted from 0: the row number follows the columns of saleLineColumns, so this has to change
// when a column is added there.
constexpr int lineRowColumn = 13;

// Rows apart by at most this are read by the same scan: reading a few rows not asked for (a cancelled
// sale's, say) costs less than another scan.
constexpr std::int64_t rowsSkippedInAScan = 32;

// Steps once and leaves the sale's lines unread; no row gives none.
std::optional<StoredSale> readOne(CachedStatement& statement) {
    if (!statement.step()) {
        return std::nullopt;
    }
    return StoredSale{saleFieldsFromRow(statement), statement.columnInteger(saleRowColumn)};
}

// Rows arrive by row number, so the order travels beside the line until the sort at the end.
struct OrderedLine {
    std::int64_t order;
    SaleLine line;
};

// Takes the statement's rows while they are the sale's; false at the first that is not.
bool takeLines(CachedStatement& statement, const QByteArray& saleId, std::vector<OrderedLine>& lines) {
    while (statement.step()) {
        // A kept row number may by now belong to another sale's line, so the identifier is
        // compared on each row.
        if (statement.columnText(saleLineSaleIdColumn) !=
            std::string_view(saleId.constData(), saleId.size())) {
            return false;
        }
        lines.push_back({saleLineOrderFromRow(statement), saleLineFromRow(statement)});
    }
    return true;
}

// The spans of rows [first, last] that cover the ranges given, sorted by first, joining ranges that are
// close.
std::vector<std::pair<std::int64_t, std::int64_t>>
scansOver(std::vector<std::pair<std::int64_t, std::int64_t>> ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> scans;
    for (const auto& range : ranges) {
        // With ranges 1-5, 30-40 and 80-90, the second begins 25 past the first and joins it as
        // 1-40, while the third begins 40 past that and gets its own scan.
        if (!scans.empty() && range.first - scans.back().second <= rowsSkippedInAScan) {
            // The larger end is kept because a range may lie inside the scan: 10-20 within 1-50
            // must not cut it to 20.
            scans.back().second = std::max(scans.back().second, range.second);
        } else {
            scans.push_back(range);
        }
    }
    return scans;
}

// The sales' own rows, by their place in `sales`; none where a row is gone.
std::vector<std::optional<StoredSale>> readSaleRows(StatementCache& statements,
                                                    const std::vector<SaleAtRows>& sales) {
    std::vector<std::optional<StoredSale>> stored(sales.size());
    std::vector<std::pair<std::int64_t, std::size_t>> byRow; // row, place
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    byRow.reserve(sales.size());
    ranges.reserve(sales.size());
    for (std::size_t place = 0; place < sales.size(); ++place) {
        byRow.emplace_back(sales[place].saleRow, place);
        ranges.emplace_back(sales[place].saleRow, sales[place].saleRow);
    }
    // This list and the scans both go up by row, so one cursor serves all the scans.
    std::sort(byRow.begin(), byRow.end());
    auto next = byRow.begin();
    for (const auto& [first, last] : scansOver(std::move(ranges))) {
        auto statement = statements.get(salesBetweenRowsSql);
        statement.bind(1, first);
        statement.bind(2, last);
        while (statement.step()) {
            const std::int64_t row = statement.columnInteger(saleRowColumn);
            // Passes the rows already stored and those gone from the table, whose places stay
            // empty.
            while (next != byRow.end() && next->first < row) {
                ++next;
            }
            // The same row may be asked for twice.
            for (auto same = next; same != byRow.end() && same->first == row; ++same) {
                stored[same->second] = StoredSale{saleFieldsFromRow(statement), row};
            }
        }
    }
    return stored;
}

} // namespace

std::vector<std::optional<StoredSale>> readSalesAtRows(StatementCache& statements,
                                                       const std::vector<SaleAtRows>& sales) {
    std::vector<std::optional<StoredSale>> stored = readSaleRows(statements, sales);

    // Lines that follow one another, by the first row of the sale's lines; scattered ones as one sale's.
    std::vector<std::size_t> following;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (std::size_t place = 0; place < sales.size(); ++place) {
        const LineRows& rows = sales[place].lines;
        if (!stored[place]) {
            continue;
        }
        if (rows.scattered != nullptr) {
            // Scattered rows are read here one by one, and a failed check empties only this sale's
            // place.
            if (!addLinesAtRows(statements, stored[place]->fields, rows)) {
                stored[place].reset();
            }
        } else if (rows.count > 0) {
            following.push_back(place);
            // The end is inclusive: first row 10 and count 3 give 10-12. A count of 0 gets no
            // range, and the sale stays as read, without lines.
            ranges.emplace_back(rows.first, rows.first + static_cast<std::int64_t>(rows.count) - 1);
        }
    }
    // The scans come in ascending rows, so the sales must too, or the owner cursor would pass a
    // sale before its lines came.
    std::sort(following.begin(), following.end(),
              [&](std::size_t a, std::size_t b) { return sales[a].lines.first < sales[b].lines.first; });

    std::vector<std::vector<OrderedLine>> lines(sales.size());
    std::vector<QByteArray> saleIds(sales.size());
    for (const std::size_t place : following) {
        // Converted once per sale, as the bytes are compared for each of its line rows.
        saleIds[place] = stored[place]->fields.id.value().toUtf8();
        lines[place].reserve(sales[place].lines.count);
    }
    std::vector<bool> failed(sales.size(), false);
    auto owner = following.begin(); // the first sale whose lines may still come
    for (const auto& [first, last] : scansOver(std::move(ranges))) {
        auto statement = statements.get(lineRowsBetweenSql);
        statement.bind(1, first);
        statement.bind(2, last);
        while (statement.step()) {
            const std::int64_t row = statement.columnInteger(lineRowColumn);
            // Sales whose last row lies before this one are done: first 10 and count 3 is left
            // behind at row 13.
            while (owner != following.end() &&
                   sales[*owner].lines.first + static_cast<std::int64_t>(sales[*owner].lines.count) <= row) {
                ++owner;
            }
            if (owner == following.end() || row < sales[*owner].lines.first) {
                continue; // a row between the sales' lines
            }
            const std::size_t place = *owner;
            const QByteArray& saleId = saleIds[place];
            if (statement.columnText(saleLineSaleIdColumn) !=
                std::string_view(saleId.constData(), saleId.size())) {
                // The scan goes on, since later rows may belong to other sales.
                failed[place] = true;
                continue;
            }
            lines[place].push_back({saleLineOrderFromRow(statement), saleLineFromRow(statement)});
        }
    }
    for (const std::size_t place : following) {
        // The count catches rows that are gone, which a range scan passes over without a sign.
        if (failed[place] || lines[place].size() != sales[place].lines.count) {
            stored[place].reset();
            continue;
        }
        // In row order now; equal orders keep it, as the search's sort keeps the table's order.
        std::stable_sort(lines[place].begin(), lines[place].end(),
                         [](const OrderedLine& a, const OrderedLine& b) { return a.order < b.order; });
        for (OrderedLine& line : lines[place]) {
            stored[place]->fields.lines.push_back(std::move(line.line));
        }
    }
    return stored;
}

std::optional<StoredSale> readSaleById(StatementCache& statements, const SaleId& id) {
    auto statement = statements.get(saleByIdSql);
    statement.bind(1, id.value());
    return readOne(statement);
}

std::optional<StoredSale> readSaleAtRow(StatementCache& statements, std::int64_t row) {
    auto statement = statements.get(saleAtRowSql);
    statement.bind(1, row);
    return readOne(statement);
}

void addLinesBySearch(StatementCache& statements, SaleFields& sale) {
    auto lines = statements.get(linesOfSaleSql);
    lines.bind(1, sale.id.value());
    // The statement already sorts by line_order, so lines are added as they come, and there is no
    // count to check them against.
    while (lines.step()) {
        sale.lines.push_back(saleLineFromRow(lines));
    }
}

// Lines gather in a local list, and the sale is touched only after both checks pass, so that a
// caller told false can still search for the lines and add them to the same sale.
bool addLinesAtRows(StatementCache& statements, SaleFields& sale, const LineRows& rows) {
    const QByteArray saleId = sale.id.value().toUtf8();
    std::vector<OrderedLine> lines;
    lines.reserve(rows.count);
    if (rows.scattered == nullptr) {
        auto statement = statements.get(linesBetweenRowsSql);
        statement.bind(1, rows.first);
        // First 10 and count 3 read rows 10-12; a count of 0 ends before it begins, matches
        // nothing and succeeds.
        statement.bind(2, rows.first + static_cast<std::int64_t>(rows.count) - 1);
        if (!takeLines(statement, saleId, lines)) {
            return false;
        }
    } else {
        // A missing row adds nothing here and is caught by the count below; so is an empty list
        // for a sale that has lines.
        for (const std::int64_t row : *rows.scattered) {
            auto statement = statements.get(lineAtRowSql);
            statement.bind(1, row);
            if (!takeLines(statement, saleId, lines)) {
                return false;
            }
        }
    }
    if (lines.size() != rows.count) {
        return false;
    }
    // In row order now; equal orders keep it, as the search's sort keeps the table's order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const OrderedLine& a, const OrderedLine& b) { return a.order < b.order; });
    for (OrderedLine& line : lines) {
        sale.lines.push_back(std::move(line.line));
    }
    return true;
}
