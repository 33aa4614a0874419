#pragma once

#include "minimarket/domain/entities.h"

#include <cstdint>
#include <optional>
#include <vector>

class StatementCache;

// A sale's row of the sales table, read without its lines.
struct StoredSale {
    SaleFields fields;
    std::int64_t row = 0;
};

// Where a sale's lines are in sale_lines.
struct LineRows {
    std::int64_t first = 0;
    std::uint32_t count = 0;
    // Every row, for lines that do not follow one another from the first; none otherwise.
    const std::vector<std::int64_t>* scattered = nullptr;
};

std::optional<StoredSale> readSaleById(StatementCache& statements, const SaleId& id);
std::optional<StoredSale> readSaleAtRow(StatementCache& statements, std::int64_t row);

// Adds the sale's lines, in line order, found by going through the whole of sale_lines (it has no index
// by sale).
void addLinesBySearch(StatementCache& statements, SaleFields& sale);

// Adds the sale's lines, in line order, from the rows given, and answers true; answers false and adds
// nothing when those rows are not all there or not all the sale's.
bool addLinesAtRows(StatementCache& statements, SaleFields& sale, const LineRows& rows);

// A sale to read at its kept rows: its row of sales and where its lines are.
struct SaleAtRows {
    std::int64_t saleRow = 0;
    LineRows lines;
};

// The sales at the rows given, in the order given, each with its lines added as addLinesAtRows adds
// them; none for a sale whose row is gone or whose lines are not all at their rows. Rows that follow one
// another (or nearly) in a table are read by one range scan, so the sales of a period stored as they
// happened cost a few scans in place of two reads each.
std::vector<std::optional<StoredSale>> readSalesAtRows(StatementCache& statements,
                                                       const std::vector<SaleAtRows>& sales);
