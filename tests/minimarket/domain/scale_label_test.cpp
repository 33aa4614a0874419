/*
 * Checks how a 13-digit scale label is split into an item code and a weight or price, and how a
 * price is turned back into grams. A layout decides which prefixes count and how many digits each
 * part takes; a code that does not fit it gives no label rather than an error.
 */
#include "minimarket/domain/scale_label.h"

#include <gtest/gtest.h>

namespace {

TEST(ScaleLabel, ReadsTheItemAndTheValueOfAValidLabelWithAConfiguredPrefix) {
    ScaleLabelLayout priced;
    priced.kind = ScaleLabelKind::price;
    ScaleLabelLayout shortParts;
    shortParts.prefixes = {"2"};
    shortParts.itemDigits = 4;
    shortParts.valueDigits = 4;
    const ScaleLabelLayout weighed;
    struct Case {
        const char* what;
        const char* code;
        const ScaleLabelLayout& layout;
        std::optional<QString> item; // none: no label
        std::int64_t value;
    };
    // 2004046012506 splits into prefix 20, item 04046, value 01250 and check digit 6. With the
    // short parts the item follows the prefix 2 as 0040, while the value is the last four digits
    // before the check digit, 1250, and the 460 between them is skipped.
    const Case cases[] = {
        {"weight, first prefix", "2004046012506", weighed, "04046", 1250},
        {"weight, last prefix", "2904046012509", weighed, "04046", 1250},
        {"below the first prefix", "1904046012500", weighed, std::nullopt, 0},
        {"above the last prefix", "3004046012505", weighed, std::nullopt, 0},
        {"wrong check digit", "2004046012507", weighed, std::nullopt, 0},
        {"twelve digits", "200404601250", weighed, std::nullopt, 0},
        {"a letter", "20040460125A6", weighed, std::nullopt, 0},
        {"zero weight, still a label", "2104046000005", weighed, "04046", 0},
        {"price", "2204046014955", priced, "04046", 1495},
        {"any item digits", "2099999012505", weighed, "99999", 1250},
        {"other part lengths", "2004046012506", shortParts, "0040", 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ScaleLabel> label = readScaleLabel(QString::fromLatin1(c.code), c.layout);
        // Ends the test on a mismatch, so that *c.item below is not read while empty.
        ASSERT_EQ(label.has_value(), c.item.has_value());
        if (label) {
            EXPECT_EQ(label->itemCode, *c.item);
            EXPECT_EQ(label->value, c.value);
            EXPECT_EQ(label->kind, c.layout.kind);
        }
    }
}

TEST(ScaleLabel, APriceBuysTheNearestGramAtThePricePerKilogram) {
    EXPECT_EQ(gramsForPrice(1495, 5990), 250); // 249.58 g
    EXPECT_EQ(gramsForPrice(1000, 4000), 250);
    EXPECT_EQ(gramsForPrice(1, 2000), 1); // half a gram rounds up
    EXPECT_EQ(gramsForPrice(1, 2001), 0); // just under half a gram
    EXPECT_EQ(gramsForPrice(1000, 0), std::nullopt);
}

TEST(ScaleLabel, PartsThatDoNotFitTheTwelveDigitsReadNoLabel) {
    ScaleLabelLayout layout;
    // A two-digit prefix with 6 and 5 digits makes 13, one more than the twelve in front of the
    // check digit.
    layout.itemDigits = 6;
    layout.valueDigits = 5;
    EXPECT_FALSE(readScaleLabel("2004046012506", layout));
}

} // namespace
