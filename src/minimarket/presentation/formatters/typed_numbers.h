#pragma once

#include "minimarket/domain/value_objects.h"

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

// The largest amount and quantities that a field takes. No shop comes near them, and they keep every sum
// far inside 64 bits: 10 000 cart lines of 1 000 kg at $999.999.999 per kilogram come to about 10^16
// pesos, against the 9.2 * 10^18 that 64 bits hold.
inline constexpr std::int64_t maxTypedPesos = 999'999'999;
inline constexpr std::int64_t maxTypedUnits = 1'000'000;
inline constexpr std::int64_t maxTypedGrams = 1'000'000; // 1 000 kg

// A typed number read against the limit of its field.
struct TypedNumber {
    // Nothing when the text is no number of that kind, or when it is beyond the limit.
    std::optional<std::int64_t> value;
    // A number of that kind, larger than the limit (however large: also beyond 64 bits).
    bool beyondLimit = false;
};

// Whole pesos, up to maxTypedPesos, typed as the shop writes them: "1500", "1.500", "$1.500", "$ 20.000".
// A "." that does not group three digits ("1.50", "15.00") makes the text no amount.
TypedNumber readTypedPesos(const QString& text);
// A quantity in the normalised unit of the type: whole units up to maxTypedUnits, or kilograms as grams
// up to maxTypedGrams.
TypedNumber readTypedQuantity(const QString& text, ProductType type);

// A stock of 0 or more typed into a field of the type, up to its limit: whole units, or kilograms
// (comma or point, no thousands separator) as grams rounded half away from zero. Nothing when it is
// not one, or when it is below zero however little: -0,0001 kg is refused though it comes to no gram.
std::optional<std::int64_t> readTypedStock(const QString& text, ProductType type);

// A normalised quantity as a person would type it into a quantity field of the type, which
// readTypedQuantity reads back to the same value: units as they are ("12"), grams as kilograms with a
// decimal comma and no trailing zeros ("1,5", "0,25", "3").
QString typedQuantityText(std::int64_t quantity, ProductType type);

// How a field refuses a number beyond its limit: "Máximo $999.999.999", "Máximo 1.000.000 unidades",
// "Máximo 1.000 kg".
QString pesosLimitText();
QString quantityLimitText(ProductType type);
// How a field refuses a text that is no number of its kind, and a number that must be above zero.
QString pesosUnreadableText();
QString quantityUnreadableText(ProductType type);
QString notPositiveText();

// How many units a count typed before a "*" may add at once.
inline constexpr std::int64_t maxTypedCount = 999;

// A text that may begin with a count of units and a "*" ("6*7801610001196", "3*pan").
struct CountedText {
    std::optional<std::int64_t> count; // absent when no count was typed, or when it was refused
    bool refused = false;              // a count of 0, or beyond maxTypedCount
    QString rest;                      // the text after the "*", or the whole text without a count
};
CountedText splitTypedCount(const QString& text);
// How a refused count is told.
QString countLimitText();

// Whether the text is what a bar code scanner types: 8 digits or more and nothing else (EAN-8, UPC-A,
// EAN-13, ITF-14). No weight of a shop reads like that, so such a text is never taken as one.
bool looksLikeScannedCode(const QString& text);
