#pragma once

#include "minimarket/domain/entities.h"

#include <cstdint>
#include <optional>

// What the sales list, the reports and the counter keep of a stored sale: its time, payment, totals,
// whether it was cancelled and how many lines it has, plus where the store found it, so that its lines
// can be read again when a screen shows them; and what its goods cost, for the profit in the reports.
// Eighty-eight bytes: years of sales fit in memory.
struct SaleSummary {
    Instant occurredAt;
    std::int64_t grossTotalPesos = 0;
    std::int64_t cashTotalPesos = 0; // only when hasCashTotal
    std::int64_t cashRoundingDeltaPesos = 0;
    // Where the store found the sale and its lines, and in which of its reads. Only the store reads them.
    std::int64_t saleRow = 0;
    std::int64_t firstLineRow = 0;
    std::uint32_t storeRead = 0;
    std::uint32_t lineCount = 0;
    std::uint32_t number = 0; // the sale's number; the store keeps it within 32 bits
    PaymentMethod paymentMethod = PaymentMethod::cash;
    bool hasCashTotal = false;
    bool cancelled = false;
    bool linesScattered = false; // the lines do not follow one another from firstLineRow

    // What the goods cost: the sum of the lines' costs, the gross of those lines, and how many lines
    // have no cost (free lines and products without a cost when sold).
    std::int64_t costPesos = 0;
    std::int64_t costedGrossPesos = 0;
    std::uint32_t linesWithoutCost = 0;

    std::optional<std::int64_t> cashTotal() const {
        return hasCashTotal ? std::optional(cashTotalPesos) : std::nullopt;
    }

    bool operator==(const SaleSummary&) const = default;
};
static_assert(sizeof(SaleSummary) == 88);

// The summary of a sale, with no store position.
SaleSummary summaryOf(const Sale& sale);

// Adds one line to the cost figures of a summary: its cost when it has one, else one more line without.
void addLineCost(SaleSummary& summary, std::optional<std::int64_t> lineCostPesos, std::int64_t subtotalPesos);
