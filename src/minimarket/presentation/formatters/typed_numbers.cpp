#include "minimarket/presentation/formatters/typed_numbers.h"

#include <QRegularExpression>
#include <limits>

namespace {

// Keeps the arithmetic in integers: 1.0005 kg must become 1001 g, which binary floating point misses.
constexpr std::int64_t maxGrams = std::numeric_limits<std::int64_t>::max() / 10;

} // namespace

std::optional<std::int64_t> parseWholeNumber(const QString& text) {
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok) {
        return std::nullopt; // out of range
    }
    return value;
}

std::optional<std::int64_t> parseKilogramsAsGrams(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QString normalized = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    const QRegularExpressionMatch match = decimal.match(normalized);
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if (!match.hasMatch() || (whole.isEmpty() && fraction.isEmpty())) {
        return std::nullopt;
    }

    std::int64_t grams = 0;
    for (const QChar digit : whole) {
        grams = grams * 10 + digit.digitValue();
        if (grams > maxGrams / 1000) {
            return std::nullopt;
        }
    }
    grams *= 1000;
    const QString paddedFraction = fraction.leftJustified(3, QLatin1Char('0'));
    grams += paddedFraction.left(3).toLongLong();
    if (paddedFraction.size() > 3 && paddedFraction.at(3).digitValue() >= 5) {
        grams += 1; // the rest is at least half a gram
    }
    return match.captured(1) == QLatin1String("-") ? -grams : grams;
}
