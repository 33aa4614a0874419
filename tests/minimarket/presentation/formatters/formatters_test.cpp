/*
 * Checks how peso amounts and stock quantities are written for a Chilean reader: a dot between
 * thousands and a comma before decimals. Each test runs a table of inputs and exact texts through
 * one pure function, formatClp or formatStock, so rows can be added in any order.
 */
#include "minimarket/presentation/formatters/formatters.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string_view>

namespace {

TEST(Formatters, ClpGroupsEveryThreeDigitsWithADot) {
    struct Case {
        std::int64_t pesos;
        const char* text;
    };
    // The sign goes after the "$" and takes no part in the grouping: -1990 gives "$-1.990". The
    // smallest int64 is listed because its magnitude does not fit in an int64, so a formatter that
    // simply negated it would overflow.
    const Case cases[] = {
        {0, "$0"},
        {5, "$5"},
        {990, "$990"},
        {1990, "$1.990"},
        {10000, "$10.000"},
        {100000, "$100.000"},
        {1000000, "$1.000.000"},
        {1234567, "$1.234.567"},
        {-40, "$-40"},
        {-1990, "$-1.990"},
        {std::numeric_limits<std::int64_t>::max(), "$9.223.372.036.854.775.807"},
        {std::numeric_limits<std::int64_t>::min(), "$-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatClp(c.pesos), QString::fromUtf8(c.text)) << c.pesos;
    }
}

TEST(Formatters, StockShowsGramsAsKilogramsAndAnythingElseAsUnits) {
    struct Case {
        std::optional<std::int64_t> quantity;
        std::string_view unit;
        const char* text;
    };
    // Grams are divided by 1000 and keep three decimals: 1234567 gives "1.234,567 kg". The sign
    // has to survive a whole part of zero, as in -500, "-0,500 kg". Units are not grouped, so 1500
    // stays "1500 un.", and a missing quantity means stock is not tracked, whatever the unit.
    const Case cases[] = {
        {std::nullopt, "gram", "Sin control de stock"},
        {std::nullopt, "unit", "Sin control de stock"},
        {1500, "gram", "1,500 kg"},
        {250, "gram", "0,250 kg"},
        {12500, "gram", "12,500 kg"},
        {1, "gram", "0,001 kg"},
        {0, "gram", "0,000 kg"},
        {-500, "gram", "-0,500 kg"},
        {-1500, "gram", "-1,500 kg"},
        {1234567, "gram", "1.234,567 kg"},
        {1000000, "gram", "1.000,000 kg"},
        {12, "unit", "12 un."},
        {1500, "unit", "1500 un."},
        {0, "unit", "0 un."},
        {-3, "unit", "-3 un."},
        // Only the unit decides: a name other than "gram" never divides.
        {1500, "kilogram", "1500 un."},
        {1500, "", "1500 un."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatStock(c.quantity, c.unit), QString::fromUtf8(c.text)) << c.text;
    }
}

} // namespace
