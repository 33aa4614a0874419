#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The EAN-13 labels that a weighing scale prints: a prefix, the product's scale code (the item part), then,
// just before the check digit, the weight in grams or the price in pesos.

enum class ScaleLabelKind { weight, price };

struct ScaleLabelLayout {
    QStringList prefixes = {"20", "21", "22", "23", "24", "25", "26", "27", "28", "29"};
    int itemDigits = 5;  // right after the prefix
    int valueDigits = 5; // right before the check digit
    ScaleLabelKind kind = ScaleLabelKind::weight;

    // Whether the parts fit the twelve digits before the check digit without overlapping.
    bool fits(const QString& prefix) const;
};

struct ScaleLabel {
    QString itemCode;
    std::int64_t value = 0; // grams, or pesos
    ScaleLabelKind kind = ScaleLabelKind::weight;
};

// Thirteen digits whose last is the EAN-13 check digit of the other twelve.
bool isValidEan13(const QString& code);

// The label the code is under the layout: a valid EAN-13 that begins with one of its prefixes. Nothing
// otherwise; the caller asks only for codes that are no product's code.
std::optional<ScaleLabel> readScaleLabel(const QString& code, const ScaleLabelLayout& layout);

// The grams that the price buys at the price per kilogram, to the nearest gram with halves up; nothing
// for a product priced 0.
std::optional<std::int64_t> gramsForPrice(std::int64_t pesos, std::int64_t pesosPerKilogram);
