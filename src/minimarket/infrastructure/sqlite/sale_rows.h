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
