#include "minimarket/infrastructure/sqlite/sales_history_read.h"

#include "minimarket/infrastructure/sqlite/row_mapping.h"
#include "minimarket/infrastructure/sqlite/sale_id_index.h"
#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <algorithm>
#include <numeric>

namespace {

const std::string salesSql = std::string("SELECT ") + saleSummaryColumns + " FROM sales ORDER BY rowid";
constexpr char lastSaleRowSql[] = "SELECT max(rowid) FROM sales";
constexpr char saleOrderSql[] = "SELECT rowid FROM sales ORDER BY occurred_at DESC";
// The lines' own columns that their cost needs follow the row and the sale (lineCostColumns).
constexpr char lineSalesSql[] = "SELECT rowid, sale_id, product_type_snapshot, quantity_normalized,"
                                " unit_cost_pesos, subtotal_pesos FROM sale_lines ORDER BY rowid";
constexpr char occurredAtSql[] = "SELECT occurred_at FROM sales WHERE rowid = ?";
const std::string lastSalesSql =
    std::string("SELECT ") + saleSummaryColumns + " FROM sales ORDER BY rowid DESC LIMIT ?";
constexpr char lastLineSalesSql[] = "SELECT rowid, sale_id, product_type_snapshot, quantity_normalized,"
                                    " unit_cost_pesos, subtotal_pesos FROM sale_lines ORDER BY rowid DESC";
constexpr int lineCostColumns = 2;
// Lines of other sales read after the last line of each of the newest sales was found, before their
// counts are taken as whole; and the most lines read for each of them before giving up.
constexpr int linesOfOthersAfterAll = 64;
constexpr std::size_t linesReadPerSale = 20;

using namespace std::chrono;

// Adds the cost of the line at the statement's row (lineSalesSql's columns) to its sale's summary, as
// SaleLine::costPesos works it out.
void addLineCostFromRow(SaleSummary& summary, const CachedStatement& line) {
    const int type = lineCostColumns;
    const int quantity = type + 1;
    const int cost = type + 2;
    const int subtotal = type + 3;
    std::optional<std::int64_t> lineCost;
    if (line.columnType(cost) == SQLITE_INTEGER && line.columnType(quantity) == SQLITE_INTEGER &&
        line.columnType(type) == SQLITE_TEXT) {
        lineCost = calculateLineSubtotalPesos(enumFromStoredName<ProductType>(line.columnText(type)),
                                              line.columnInteger(quantity), line.columnInteger(cost));
    }
    addLineCost(summary, lineCost, line.columnInteger(subtotal));
}

// Stored texts of the one form that the program writes sort by character as these keys sort: by the
// millisecond, then a text with three more digits before one without, those digits in order.
std::int64_t orderKey(Instant at) {
    const auto millisecond = floor<milliseconds>(at);
    const std::int64_t micros = (at - millisecond).count();
    return millisecond.time_since_epoch().count() * 1001 + (micros == 0 ? 1000 : micros);
}

// The sales in rowid order, with their identifiers, and whether every stored time has the written form.
struct SalesInRowOrder {
    std::vector<SaleSummary> sales;
    std::vector<bool> hasStockMode;
    std::vector<std::int64_t> orderKeys;
    SaleIdIndex ids;
    bool everyTimeWritten = true;
};

// Sales are never deleted, so the last row is about their number: room for all of them is taken once.
std::size_t expectedSales(StatementCache& statements) {
    auto statement = statements.get(lastSaleRowSql);
    statement.step();
    return static_cast<std::size_t>(std::clamp<std::int64_t>(statement.columnInteger(0), 0, 1 << 24));
}

SalesInRowOrder readSales(StatementCache& statements) {
    SalesInRowOrder read;
    const std::size_t expected = expectedSales(statements);
    read.sales.reserve(expected);
    read.orderKeys.reserve(expected);
    read.ids.reserve(expected);
    auto statement = statements.get(salesSql);
    while (statement.step()) {
        const SaleSummaryRow row = saleSummaryFromRow(statement);
        read.sales.push_back(row.summary);
        read.hasStockMode.push_back(row.hasStockMode);
        read.ids.add(statement.columnText(0));
        if (read.everyTimeWritten) {
            read.everyTimeWritten = hasTimestampTextForm(statement.columnText(saleOccurredAtColumn));
            read.orderKeys.push_back(orderKey(row.summary.occurredAt));
        }
    }
    read.ids.build();
    return read;
}

// Counts each sale's lines and notes their rows: a first row and a count while they follow one another,
// every row once they do not. Lines of no listed sale are left out, as a read of the sales would.
void countLines(StatementCache& statements, SalesInRowOrder& read, ScatteredLineRows& scattered) {
    std::unordered_map<std::uint32_t, std::vector<std::int64_t>> scatteredBySale;
    auto statement = statements.get(lineSalesSql);
    std::uint32_t previous = SaleIdIndex::notFound;
    while (statement.step()) {
        // A sale's lines are written right after it: most lines are of the sale of the line before, or
        // of the sale after that one, and need no search.
        const std::string_view saleId = statement.columnText(1);
        std::uint32_t sale = previous;
        if (!read.ids.holds(sale, saleId)) {
            sale = read.ids.holds(previous + 1, saleId) ? previous + 1 : read.ids.find(saleId);
        }
        if (sale == SaleIdIndex::notFound) {
            continue;
        }
        previous = sale;
        const std::int64_t row = statement.columnInteger(0);
        SaleSummary& summary = read.sales[sale];
        if (summary.lineCount == 0) {
            summary.firstLineRow = row;
        } else if (summary.linesScattered) {
            scatteredBySale[sale].push_back(row);
        } else if (row != summary.firstLineRow + summary.lineCount) {
            std::vector<std::int64_t>& rows = scatteredBySale[sale];
            rows.resize(summary.lineCount);
            std::iota(rows.begin(), rows.end(), summary.firstLineRow);
            rows.push_back(row);
            summary.linesScattered = true;
        }
        ++summary.lineCount;
        addLineCostFromRow(summary, statement);
    }
    for (auto& [sale, rows] : scatteredBySale) {
        scattered.emplace(read.sales[sale].saleRow, std::move(rows));
    }
}

// Positions in rowid order, newest first: by the stored occurred_at descending, then by rowid.
std::vector<std::uint32_t> newestFirst(StatementCache& statements, const SalesInRowOrder& read) {
    std::vector<std::uint32_t> order(read.sales.size());
    if (read.everyTimeWritten) {
        // Sales are mostly stored as they happen: then the rows in reverse are already in order.
        std::iota(order.rbegin(), order.rend(), 0U);
        const auto& keys = read.orderKeys;
        const auto newer = [&keys](std::uint32_t a, std::uint32_t b) {
            return keys[a] > keys[b];
        };
        if (std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) != keys.end()) {
            std::iota(order.begin(), order.end(), 0U);
            std::stable_sort(order.begin(), order.end(), newer);
        }
        return order;
    }
    // Other texts sort as SQLite compares them; its order is taken as it gives it.
    auto statement = statements.get(saleOrderSql);
    std::size_t next = 0;
    while (statement.step()) {
        const std::int64_t row = statement.columnInteger(0);
        const auto found = std::lower_bound(
            read.sales.begin(), read.sales.end(), row,
            [](const SaleSummary& sale, std::int64_t wanted) { return sale.saleRow < wanted; });
        order.at(next++) = static_cast<std::uint32_t>(found - read.sales.begin());
    }
    return order;
}

} // namespace

SalesHistoryRead readSalesHistory(StatementCache& statements, std::uint32_t readNumber) {
    SalesHistoryRead result;
    SalesInRowOrder read = readSales(statements);
    countLines(statements, read, result.scatteredLines);
    read.ids = SaleIdIndex();
    const std::vector<std::uint32_t> order = newestFirst(statements, read);

    // Checked newest first, as a read of the entities would check them.
    for (const std::uint32_t position : order) {
        const SaleSummary& sale = read.sales[position];
        checkSale({
            .grossTotalPesos = sale.grossTotalPesos,
            .lineCount = sale.lineCount,
            .paymentMethod = sale.paymentMethod,
            .hasCashTotal = sale.hasCashTotal,
            .cancelled = sale.cancelled,
            .hasStockMode = read.hasStockMode[position],
        });
    }

    SaleSummaryList::Builder builder;
    builder.reserve(order.size());
    std::int64_t previousRow = 0;
    for (auto position = order.rbegin(); position != order.rend(); ++position) {
        SaleSummary summary = read.sales[*position];
        summary.storeRead = readNumber;
        if (position != order.rbegin() && summary.saleRow <= previousRow) {
            result.rowsFallWithPosition = false;
        }
        previousRow = summary.saleRow;
        builder.addNewer(summary);
    }
    result.sales = std::move(builder).build();

    if (!result.sales.empty()) {
        auto statement = statements.get(occurredAtSql);
        statement.bind(1, result.sales.front().saleRow);
        if (statement.step()) {
            result.newestOccurredAt = statement.columnText(0);
        }
    }
    return result;
}

SaleSummaryList readNewestSales(StatementCache& statements, std::size_t count) {
    struct Newest {
        SaleSummary summary;
        std::string occurredAt;
        std::vector<std::int64_t> lineRows;
        SaleSummary costs; // the cost figures of the lines read
    };
    std::vector<Newest> newest;
    std::unordered_map<std::string, std::size_t> byId;
    {
        auto statement = statements.get(lastSalesSql);
        statement.bind(1, static_cast<std::int64_t>(count));
        while (statement.step()) {
            byId.emplace(statement.columnText(0), newest.size());
            newest.push_back({saleSummaryFromRow(statement).summary,
                              std::string(statement.columnText(saleOccurredAtColumn)),
                              {},
                              {}});
        }
    }
    if (newest.empty()) {
        return {};
    }

    std::size_t withoutLines = newest.size();
    int othersAfterAll = 0;
    std::size_t linesLeft = newest.size() * linesReadPerSale;
    auto statement = statements.get(lastLineSalesSql);
    while (othersAfterAll < linesOfOthersAfterAll && statement.step()) {
        if (linesLeft-- == 0) {
            return {};
        }
        const auto found = byId.find(std::string(statement.columnText(1)));
        if (found == byId.end()) {
            othersAfterAll += withoutLines == 0 ? 1 : 0;
            continue;
        }
        std::vector<std::int64_t>& rows = newest[found->second].lineRows;
        withoutLines -= rows.empty() ? 1 : 0;
        rows.push_back(statement.columnInteger(0));
        addLineCostFromRow(newest[found->second].costs, statement);
    }
    if (withoutLines != 0) {
        return {};
    }

    // As a full read orders them: by the stored text, descending, then by row.
    std::sort(newest.begin(), newest.end(), [](const Newest& a, const Newest& b) {
        return a.occurredAt != b.occurredAt ? a.occurredAt > b.occurredAt
                                            : a.summary.saleRow < b.summary.saleRow;
    });
    SaleSummaryList::Builder builder;
    builder.reserve(newest.size());
    for (auto sale = newest.rbegin(); sale != newest.rend(); ++sale) {
        SaleSummary summary = sale->summary;
        // Read from the end: the rows came highest first.
        summary.firstLineRow = sale->lineRows.back();
        summary.lineCount = static_cast<std::uint32_t>(sale->lineRows.size());
        summary.linesScattered = sale->lineRows.front() - sale->lineRows.back() + 1 !=
                                 static_cast<std::int64_t>(sale->lineRows.size());
        summary.storeRead = 0;
        summary.costPesos = sale->costs.costPesos;
        summary.costedGrossPesos = sale->costs.costedGrossPesos;
        summary.linesWithoutCost = sale->costs.linesWithoutCost;
        builder.addNewer(summary);
    }
    return std::move(builder).build();
}
