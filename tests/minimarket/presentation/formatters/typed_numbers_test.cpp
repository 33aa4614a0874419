/*
 * Checks how typed text becomes whole pesos, units or grams. The two plain parsers give a number
 * or nothing; the field readers built for pesos and quantities add a limit and report separately
 * when a number lies beyond it. The last test covers the guess that a long run of digits in a
 * field came from a scanner. Together the tables fix which spellings are accepted, so loosening
 * one parser shows up here.
 */
#include "minimarket/presentation/formatters/typed_numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedNumbers, KilogramsBecomeGramsExactly) {
    // Comma and dot both mark decimals, so "1.000,5" with both is refused. Fractions of a gram
    // round to the nearest, halves away from zero: "1.0005" is 1000.5 g and gives 1001, "-0,0005"
    // gives -1, and "0,0001" gives 0, which is still a value and not a refusal.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"0,75", 750},
        {"0.75", 750},
        {" 2 ", 2000},
        {"-0,25", -250},
        {"+1.5", 1500},
        {"1.0005", 1001},
        {"1.0004", 1000},
        {"0,0005", 1},
        {"-0,0005", -1},
        {"0,0001", 0},
        {".5", 500},
        {"3.", 3000},
        {"0", 0},
        {"1.2345678", 1235},
        {"", std::nullopt},
        {".", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {"1.000,5", std::nullopt},
        {"inf", std::nullopt},
        {"NaN", std::nullopt},
        {"--1", std::nullopt},
        {"1 5", std::nullopt},
    };
    for (const auto& [typed, grams] : cases) {
        EXPECT_EQ(parseKilogramsAsGrams(QString::fromUtf8(typed)), grams) << typed;
    }
}

TEST(TypedNumbers, WholeNumbersRefuseSeparatorsAndDecimals) {
    // A dot is refused even where it could group thousands, as in "10.000"; only the peso reader
    // below accepts that. Twenty nines do not fit in an int64 and give nothing instead of a
    // wrapped number.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"1500", 1500},
        {" 12 ", 12},
        {"-3", -3},
        {"+5", 5},
        {"0", 0},
        {"10.000", std::nullopt},
        {"2,5", std::nullopt},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [typed, value] : cases) {
        EXPECT_EQ(parseWholeNumber(QString::fromUtf8(typed)), value) << typed;
    }
}

TEST(TypedNumbers, FieldsTakeNumbersUpToTheirLimitAndSayWhenOneIsBeyond) {
    struct Case {
        const char* typed;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. Adding a capture to one of them would stop the table compiling.
        TypedNumber (*read)(const QString&);
        std::optional<std::int64_t> value;
        bool beyondLimit;
    };
    const auto pesos = [](const QString& text) {
        return readTypedPesos(text);
    };
    const auto units = [](const QString& text) {
        return readTypedQuantity(text, ProductType::standard);
    };
    const auto grams = [](const QString& text) {
        return readTypedQuantity(text, ProductType::weighed);
    };
    // The limits are inclusive: 999.999.999 pesos, 1.000.000 units and 1.000 kg. Dots in pesos
    // must part full groups of three, so "1.500" is 1500 but "1.50" and "1500." are unreadable.
    // Grams are rounded before the limit is applied: "1000,0004" becomes 1000000 and passes,
    // "1000,0005" becomes 1000001 and does not. A number too long for an int64 counts as beyond
    // the limit, except a negative one, which is just unreadable.
    const Case cases[] = {
        {"999999999", pesos, 999'999'999, false},
        {"1000000000", pesos, std::nullopt, true},
        {"9223372036854775807", pesos, std::nullopt, true},
        {"99999999999999999999", pesos, std::nullopt, true},
        {"-99999999999999999999", pesos, std::nullopt, false},
        {"-5", pesos, -5, false},
        {"1.500", pesos, 1'500, false},
        {"$1.500", pesos, 1'500, false},
        {" $ 20.000 ", pesos, 20'000, false},
        {"$990", pesos, 990, false},
        {"999.999.999", pesos, 999'999'999, false},
        {"1.000.000.000", pesos, std::nullopt, true},
        {"1.000.000.000.000.000.000.000", pesos, std::nullopt, true},
        {"-1.500", pesos, -1'500, false},
        {"1.50", pesos, std::nullopt, false},
        {"15.00", pesos, std::nullopt, false},
        {"1500.", pesos, std::nullopt, false},
        {".500", pesos, std::nullopt, false},
        {"1,500", pesos, std::nullopt, false},
        {"1.500,5", pesos, std::nullopt, false},
        {"1..500", pesos, std::nullopt, false},
        {"$", pesos, std::nullopt, false},
        {"1.500$", pesos, std::nullopt, false},
        {"mil", pesos, std::nullopt, false},
        {"", pesos, std::nullopt, false},
        {"1000000", units, 1'000'000, false},
        {"1000001", units, std::nullopt, true},
        {"1,5", units, std::nullopt, false},
        {"1000", grams, 1'000'000, false},
        {"1000,0004", grams, 1'000'000, false},
        {"1000,0005", grams, std::nullopt, true},
        {"7802800123456", grams, std::nullopt, true},
        {"99999999999999999999", grams, std::nullopt, true},
        {"-2000", grams, -2'000'000, false},
        {".", grams, std::nullopt, false},
        {"", grams, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedNumber read = c.read(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.value, c.value);
        // An empty value has two meanings, and only this flag separates a number that is too large
        // from text that is no number.
        EXPECT_EQ(read.beyondLimit, c.beyondLimit);
    }
    // These texts state the same limits the rows above exercise, so a changed limit has to change
    // in both places.
    EXPECT_EQ(pesosLimitText(), "Máximo $999.999.999");
    EXPECT_EQ(quantityLimitText(ProductType::standard), "Máximo 1.000.000 unidades");
    EXPECT_EQ(quantityLimitText(ProductType::weighed), "Máximo 1.000 kg");
}

TEST(TypedNumbers, EightDigitsOrMoreAloneReadAsAScannedCode) {
    // Outer spaces are ignored, then the text must be digits only, eight at least. "1234,5678" has
    // eight digits, but its comma makes it a number somebody typed.
    const std::pair<const char*, bool> cases[] = {
        {"7802800123456", true}, {" 12345678 ", true}, {"00000000", true}, {"1234567", false},
        {"1234,5678", false},    {"-12345678", false}, {"", false},        {"1.2345678", false},
    };
    for (const auto& [typed, code] : cases) {
        EXPECT_EQ(looksLikeScannedCode(QString::fromUtf8(typed)), code) << typed;
    }
}

} // namespace
