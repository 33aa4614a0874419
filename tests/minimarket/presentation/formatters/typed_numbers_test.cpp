#include "minimarket/presentation/formatters/typed_numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedNumbers, KilogramsBecomeGramsExactly) {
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

} // namespace
