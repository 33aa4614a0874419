#pragma once

#include <cstdint>
#include <optional>

// A product's cost after goods arrive: the weighted average of the stock on hand at its cost and the
// goods received at theirs, to the nearest peso with halves up. Quantities are normalised (units, or
// grams for a weighed product, whose costs are per kilogram: the unit cancels out of the average).
// Stock at zero or below, or no cost known before, carries no value of its own: the received cost is
// the new cost. Throws InvalidArgument for a received quantity of 0 or less or a negative cost.
std::int64_t movingAverageCost(std::int64_t stockBefore, std::optional<std::int64_t> costBefore,
                               std::int64_t receivedQuantity, std::int64_t receivedUnitCost);

// The cost per unit (or per kilogram for a weighed product, with the quantity in grams) of goods whose
// whole line cost is given, to the nearest peso with halves up.
std::int64_t unitCostOfLine(bool weighed, std::int64_t quantity, std::int64_t lineCostPesos);
