/*
 * Computes whole-peso unit costs from quantities and totals. Both public functions refuse bad
 * input first, build a 128-bit numerator and leave division, rounding and the range check to
 * roundedQuotient.
 */
#include "minimarket/domain/moving_average_cost.h"

#include "minimarket/domain/errors.h"

namespace {

// Products of a quantity and a cost may pass 64 bits before they are divided again.
__extension__ using Wide = __int128;

// Doubling both sides lets half a denominator be added without loss when it is odd: 7 over 2 gives
// (14 + 2) / 4 = 4. Needs a numerator of 0 or more and a positive denominator.
std::int64_t roundedQuotient(Wide numerator, Wide denominator) {
    const Wide result = (2 * numerator + denominator) / (2 * denominator);
    if (result > INT64_MAX) {
        throw InvalidArgument("Amount is out of range");
    }
    return static_cast<std::int64_t>(result);
}

} // namespace

std::int64_t movingAverageCost(std::int64_t stockBefore, std::optional<std::int64_t> costBefore,
                               std::int64_t receivedQuantity, std::int64_t receivedUnitCost) {
    if (receivedQuantity <= 0) {
        throw InvalidArgument("Quantity must be positive");
    }
    if (receivedUnitCost < 0 || (costBefore && *costBefore < 0)) {
        throw InvalidArgument("Cost cannot be negative");
    }
    if (stockBefore <= 0 || !costBefore) {
        return receivedUnitCost;
    }
    // 10 at 100 and 5 at 130 give 1650 / 15 = 110.
    const Wide value = Wide(stockBefore) * *costBefore + Wide(receivedQuantity) * receivedUnitCost;
    return roundedQuotient(value, Wide(stockBefore) + receivedQuantity);
}

std::int64_t unitCostOfLine(bool weighed, std::int64_t quantity, std::int64_t lineCostPesos) {
    if (quantity <= 0) {
        throw InvalidArgument("Quantity must be positive");
    }
    if (lineCostPesos < 0) {
        throw InvalidArgument("Cost cannot be negative");
    }
    // 1500 pesos for 750 grams give 1500000 / 750 = 2000 per kilogram.
    return roundedQuotient(Wide(lineCostPesos) * (weighed ? 1000 : 1), quantity);
}
