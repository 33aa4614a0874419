/*
 * Reads the item code and the weight or price packed into a scale's EAN-13 label, and converts a
 * price to grams. The check digit is verified first; then the first prefix that matches and fits
 * decides.
 */
#include "minimarket/domain/scale_label.h"

#include <algorithm>

bool ScaleLabelLayout::fits(const QString& prefix) const {
    return itemDigits >= 1 && valueDigits >= 1 && prefix.size() + itemDigits + valueDigits <= 12;
}

bool isValidEan13(const QString& code) {
    if (code.size() != 13 ||
        !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return false;
    }
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += code[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    // For 200123401500 the sum is 9 + 3 * 9 = 36, so the check digit is 4. The outer remainder
    // turns 10 into 0.
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

std::optional<ScaleLabel> readScaleLabel(const QString& code, const ScaleLabelLayout& layout) {
    if (!isValidEan13(code)) {
        return std::nullopt;
    }
    for (const QString& prefix : layout.prefixes) {
        if (prefix.isEmpty() || !code.startsWith(prefix) || !layout.fits(prefix)) {
            continue;
        }
        // The value is counted back from the check digit, so spare digits in between are skipped:
        // 2001234015004 gives item 01234 and value 1500.
        return ScaleLabel{
            .itemCode = code.mid(prefix.size(), layout.itemDigits),
            .value = code.mid(12 - layout.valueDigits, layout.valueDigits).toLongLong(),
            .kind = layout.kind,
        };
    }
    return std::nullopt;
}

std::optional<std::int64_t> gramsForPrice(std::int64_t pesos, std::int64_t pesosPerKilogram) {
    if (pesosPerKilogram <= 0) {
        return std::nullopt;
    }
    // A label's price has at most twelve digits, so the product stays far inside 64 bits.
    return (pesos * 1000 + pesosPerKilogram / 2) / pesosPerKilogram;
}
