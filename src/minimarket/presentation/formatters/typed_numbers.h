#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Readers for numbers a person types. Both trim white space first and accept no thousands separator,
// so "10.000" is not a whole number.

// A whole number with an optional sign ("12", "-3", "+5").
std::optional<std::int64_t> parseWholeNumber(const QString& text);

// Kilograms typed as a plain decimal number with an optional sign, with a comma or a point as decimal
// separator ("0,75", "-0.25", "2"), converted exactly to grams, rounded to the nearest gram with halves
// away from zero. Exponents, infinities and other texts give nothing.
std::optional<std::int64_t> parseKilogramsAsGrams(const QString& text);
