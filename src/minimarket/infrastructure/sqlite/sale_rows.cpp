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

std::optional<StoredSale> readOne(CachedStatement& statement) {
    if (!statement.step()) {
        return std::nullopt;
    }
    return StoredSale{saleFieldsFromRow(statement), statement.columnInteger(saleRowColumn)};
}

struct OrderedLine {
    std::int64_t order;
    SaleLine line;
};

// Takes the statement's rows while they are the sale's; false at the first that is not.
bool takeLines(CachedStatement& statement, const QByteArray& saleId, std::vector<OrderedLine>& lines) {
    while (statement.step()) {
        if (statement.columnText(saleLineSaleIdColumn) !=
            std::string_view(saleId.constData(), saleId.size())) {
            return false;
        }
        lines.push_back({saleLineOrderFromRow(statement), saleLineFromRow(statement)});
    }
    return true;
}

} // namespace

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
    while (lines.step()) {
        sale.lines.push_back(saleLineFromRow(lines));
    }
}

bool addLinesAtRows(StatementCache& statements, SaleFields& sale, const LineRows& rows) {
    const QByteArray saleId = sale.id.value().toUtf8();
    std::vector<OrderedLine> lines;
    lines.reserve(rows.count);
    if (rows.scattered == nullptr) {
        auto statement = statements.get(linesBetweenRowsSql);
        statement.bind(1, rows.first);
        statement.bind(2, rows.first + static_cast<std::int64_t>(rows.count) - 1);
        if (!takeLines(statement, saleId, lines)) {
            return false;
        }
    } else {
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
