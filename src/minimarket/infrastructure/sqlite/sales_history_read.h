#pragma once

#include "minimarket/domain/sale_summary_list.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class StatementCache;

// The rows of the sales whose lines do not follow one another in sale_lines, by the sale's row.
using ScatteredLineRows = std::unordered_map<std::int64_t, std::vector<std::int64_t>>;

// What one full read of the sales tables found.
struct SalesHistoryRead {
    // Every sale, newest first: by the stored occurred_at, descending, and by row among equal texts.
    SaleSummaryList sales;
    // The stored occurred_at of the newest sale; empty when there is none.
    std::string newestOccurredAt;
    ScatteredLineRows scatteredLines;
    // Whether the sale rows fall from the newest sale to the oldest, so that a row is found by halving.
    bool rowsFallWithPosition = true;
};

// Reads every sale as a summary: one pass over sales and one over sale_lines, which has no index by sale,
// counting each sale's lines and noting where they are. Rows are checked as a full read of the sales
// entities checks them (sales without lines included); the lines themselves are read when a sale is
// shown. Every summary is marked with the number of the read.
SalesHistoryRead readSalesHistory(StatementCache& statements, std::uint32_t readNumber);

// The sales of the last rows of the table, newest first as a full read orders them, each with its lines
// counted from the last rows of sale_lines, for showing while a full read runs: in a file written as
// sales happen they are the newest sales. Empty when the last lines do not account for them (a sale
// without lines, lines of those sales far back among others), and when there are no sales. The
// summaries' store read is 0: where they say the lines are is not to be trusted.
SaleSummaryList readNewestSales(StatementCache& statements, std::size_t count);
