/*
 * Checks how the cost of stock moves when goods are received, and how a purchase line's total
 * becomes a cost per unit or per kilogram. One table takes receptions singly, and a second test
 * chains them, feeding each returned cost and the grown stock into the next call. The remaining
 * tests cover refused quantities and costs and the rounding of line costs.
 */
#include "minimarket/domain/errors.h"
#include "minimarket/domain/moving_average_cost.h"

#include <gtest/gtest.h>

namespace {

TEST(MovingAverageCost, AveragesTheStockOnHandWithTheGoodsReceived) {
    struct Case {
        const char* what;
        std::int64_t stockBefore;
        std::optional<std::int64_t> costBefore;
        std::int64_t received;
        std::int64_t receivedCost;
        std::int64_t expected;
    };
    // Weights need no factor of 1000, since grams stand on both sides of the division: (1500 x
    // 2000 + 500 x 3000) / 2000 = 2250 per kilogram.
    const Case cases[] = {
        {"units: 10 at 100 and 30 at 200", 10, 100, 30, 200, 175},
        {"units: a half peso rounds up", 1, 100, 1, 101, 101},
        {"units: below a half rounds down", 2, 100, 1, 101, 100},
        {"kilograms by the gram: 1,5 kg at 2 000 and 500 g at 3 000", 1500, 2000, 500, 3000, 2250},
        {"kilograms: 250 g at 1 990 and 1 kg at 2 490", 250, 1990, 1000, 2490, 2390},
        {"stock at zero: the received cost", 0, 500, 12, 650, 650},
        {"stock below zero: the received cost", -4, 500, 12, 650, 650},
        {"no cost known before: the received cost", 8, std::nullopt, 2, 900, 900},
        {"goods received at no cost lower the average", 10, 100, 10, 0, 50},
        {"a cost of 0 before counts as a cost", 10, 0, 10, 100, 50},
        {"amounts past 64 bits in between", 4'000'000'000'000, 4'000'000, 4'000'000'000'000, 6'000'000,
         5'000'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(movingAverageCost(c.stockBefore, c.costBefore, c.received, c.receivedCost), c.expected)
            << c.what;
    }
}

TEST(MovingAverageCost, SeveralReceptionsInARowEachAverageWithWhatTheLastLeft) {
    // 10 at 100; then 10 at 200 (stock 20 at 150); 20 sold (stock 0); then 5 at 300 and 15 at 100.
    std::int64_t stock = 10;
    std::optional<std::int64_t> cost = 100;
    const auto receive = [&](std::int64_t quantity, std::int64_t unitCost) {
        // The cost must be worked out before the stock grows, as the average weighs the stock from
        // before the delivery. The other way round, the first reception would count 20 old units
        // at 100 and give 133.
        cost = movingAverageCost(stock, cost, quantity, unitCost);
        stock += quantity;
        return *cost;
    };
    EXPECT_EQ(receive(10, 200), 150);
    stock -= 20;
    EXPECT_EQ(receive(5, 300), 300);
    EXPECT_EQ(receive(15, 100), 150);
}

TEST(MovingAverageCost, RefusesWhatIsNoDelivery) {
    EXPECT_THROW(movingAverageCost(10, 100, 0, 100), InvalidArgument);
    EXPECT_THROW(movingAverageCost(10, 100, -1, 100), InvalidArgument);
    EXPECT_THROW(movingAverageCost(10, 100, 1, -1), InvalidArgument);
}

TEST(UnitCostOfLine, WorksTheUnitOrKilogramCostOutOfTheLine) {
    EXPECT_EQ(unitCostOfLine(false, 12, 6000), 500);
    EXPECT_EQ(unitCostOfLine(false, 3, 1000), 333);
    EXPECT_EQ(unitCostOfLine(false, 3, 1001), 334); // 333,67
    // 1 250 g for 2 500 pesos: 2 000 per kilogram.
    EXPECT_EQ(unitCostOfLine(true, 1250, 2500), 2000);
    // With the flag set the quantity is in grams, so the total is scaled by 1000: 1000 x 1000 /
    // 333 = 3003.003, which rounds to 3003.
    EXPECT_EQ(unitCostOfLine(true, 333, 1000), 3003);
    EXPECT_EQ(unitCostOfLine(false, 5, 0), 0);
    EXPECT_THROW(unitCostOfLine(false, 0, 100), InvalidArgument);
}

} // namespace
