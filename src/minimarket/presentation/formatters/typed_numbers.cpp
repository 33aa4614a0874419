#include "minimarket/presentation/formatters/typed_numbers.h"

#include "minimarket/presentation/formatters/formatters.h"

#include <QRegularExpression>
#include <limits>

namespace {

// Keeps the arithmetic in integers: 1.0005 kg must become 1001 g, which binary floating point misses.
constexpr std::int64_t maxGrams = std::numeric_limits<std::int64_t>::max() / 10;

const QRegularExpression& wholeNumberPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern;
}

const QRegularExpression& decimalPattern() {
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    return pattern;
}

QString normalizedDecimal(const QString& text) {
    return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

// A plain decimal number, with at least one digit.
bool isDecimalNumber(const QString& normalized) {
    const QRegularExpressionMatch match = decimalPattern().match(normalized);
    return match.hasMatch() && (!match.captured(2).isEmpty() || !match.captured(3).isEmpty());
}

// A text of the right kind that did not read (too many digits for 64 bits) is beyond any limit too,
// unless it is negative.
TypedNumber withinLimit(std::optional<std::int64_t> value, bool rightKind, bool negative,
                        std::int64_t limit) {
    if (!value) {
        return {.value = std::nullopt, .beyondLimit = rightKind && !negative};
    }
    if (*value > limit) {
        return {.value = std::nullopt, .beyondLimit = true};
    }
    return {.value = value, .beyondLimit = false};
}

} // namespace

std::optional<std::int64_t> parseWholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!wholeNumberPattern().match(trimmed).hasMatch()) {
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
    const QString normalized = normalizedDecimal(text);
    if (!isDecimalNumber(normalized)) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = decimalPattern().match(normalized);
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);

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

TypedNumber readTypedPesos(const QString& text) {
    const QString trimmed = text.trimmed();
    return withinLimit(parseWholeNumber(trimmed), wholeNumberPattern().match(trimmed).hasMatch(),
                       trimmed.startsWith(QLatin1Char('-')), maxTypedPesos);
}

TypedNumber readTypedQuantity(const QString& text, ProductType type) {
    if (type == ProductType::standard) {
        const QString trimmed = text.trimmed();
        return withinLimit(parseWholeNumber(trimmed), wholeNumberPattern().match(trimmed).hasMatch(),
                           trimmed.startsWith(QLatin1Char('-')), maxTypedUnits);
    }
    const QString normalized = normalizedDecimal(text);
    return withinLimit(parseKilogramsAsGrams(normalized), isDecimalNumber(normalized),
                       normalized.startsWith(QLatin1Char('-')), maxTypedGrams);
}

QString pesosLimitText() {
    return QStringLiteral("Máximo ") + formatClp(maxTypedPesos);
}

QString quantityLimitText(ProductType type) {
    return type == ProductType::weighed ? QStringLiteral("Máximo 1.000 kg")
                                        : QStringLiteral("Máximo 1.000.000 unidades");
}

bool looksLikeScannedCode(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^[0-9]{8,}$"));
    return code.match(text.trimmed()).hasMatch();
}
