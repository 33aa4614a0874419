/*
 * Checks two things typed at a field: a count in front of a star, split from the code or name
 * after it, and a quantity written back the way a person would type it. The second is also read
 * again, so writing and reading have to stay inverse to each other.
 */
#include "minimarket/presentation/formatters/typed_numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedNumbers, ACountBeforeAStarIsSplitFromTheCodeUpToItsLimit) {
    struct Case {
        const char* typed;
        std::optional<std::int64_t> count;
        bool refused;
        const char* rest;
    };
    // Counts from 1 to 999 are taken. A number outside that, such as 0, 1000 or one too long for
    // an int64, is refused, yet the star is still split off and the rest is "1". Text before the
    // star that is not plain digits, like "-2" or "a", is no count at all: nothing is refused and
    // the whole text stays in rest.
    const Case cases[] = {
        {"6*7801610001196", 6, false, "7801610001196"},
        {" 3 *pan", 3, false, "pan"},
        {"3*", 3, false, ""},
        {"999*1", 999, false, "1"},
        {"1000*1", std::nullopt, true, "1"},
        {"0*1", std::nullopt, true, "1"},
        {"99999999999999999999*1", std::nullopt, true, "1"},
        {"7801610001196", std::nullopt, false, "7801610001196"},
        {"-2*1", std::nullopt, false, "-2*1"},
        {"a*b", std::nullopt, false, "a*b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const CountedText counted = splitTypedCount(QString::fromLatin1(c.typed));
        EXPECT_EQ(counted.count, c.count);
        EXPECT_EQ(counted.refused, c.refused);
        EXPECT_EQ(counted.rest, QString::fromLatin1(c.rest));
    }
}

TEST(TypedNumbers, AQuantityIsWrittenAsItWouldBeTypedAndReadsBack) {
    struct Case {
        std::int64_t quantity;
        ProductType type;
        const char* text;
    };
    // Weighed quantities are grams written as kilograms without trailing zeros: 1500 gives "1,5"
    // and 3000 gives "3".
    const Case cases[] = {
        {12, ProductType::standard, "12"},   {1500, ProductType::weighed, "1,5"},
        {250, ProductType::weighed, "0,25"}, {3000, ProductType::weighed, "3"},
        {1, ProductType::weighed, "0,001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(typedQuantityText(c.quantity, c.type), QString::fromLatin1(c.text));
        // The same product type must be used both ways, since "3" means 3 units or 3000 grams.
        EXPECT_EQ(readTypedQuantity(QString::fromLatin1(c.text), c.type).value, c.quantity);
    }
}

} // namespace
