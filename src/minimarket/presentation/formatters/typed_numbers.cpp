/*
 * Reads typed amounts, quantities, stocks and counts into integers, and words the refusals shown
 * when they do not read. A text is trimmed, matched against an anchored pattern and only then
 * converted, so a partly numeric text is refused whole. The peso and quantity readers pass their
 * result through withinLimit, which tells an unreadable text from a number too large. Negative
 * numbers pass that step, so rejecting them is left to the caller, as readTypedStock does.
 */
#include "minimarket/presentation/formatters/typed_numbers.h"

#include "minimarket/presentation/formatters/formatters.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// Keeps the arithmetic in integers: 1.0005 kg must become 1001 g, which binary floating point misses.
constexpr std::int64_t maxGrams = std::numeric_limits<std::int64_t>::max() / 10;

// The static pattern is compiled on the first call and shared by later ones, as in the other
// pattern functions.
const QRegularExpression& wholeNumberPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern;
}

// Pesos as the shop writes them: plain digits, or digits grouped by "." in threes ("20.000"), after an
// optional sign and "$". A "." anywhere else ("1.50") makes the text no amount at all, so that nobody
// is charged a hundredth of what they meant.
const QRegularExpression& pesosPattern() {
    // Capture 1 is the sign and capture 2 the digits with their points; the "$" and the spaces
    // stay outside both.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)\\$?\\s*([0-9]{1,3}(?:\\.[0-9]{3})+|[0-9]+)$"));
    return pattern;
}

const QRegularExpression& decimalPattern() {
    // Both digit runs may be empty, so that ".5" and "5." match. The empty text, "-" and "." match
    // as well, which is why isDecimalNumber also asks for a digit.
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
    // Only the upper bound is checked here: -5 comes back as a value, not as beyond the limit.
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
        // During this loop grams still holds whole kilograms. Checking after each digit keeps it
        // at or below about 9.2 * 10^14, so neither the next step of ten nor the later
        // multiplication by 1000 can overflow.
        if (grams > maxGrams / 1000) {
            return std::nullopt;
        }
    }
    grams *= 1000;
    // Padding gives the fraction at least three digits: "75" becomes "750", that is 750 g. Longer
    // fractions keep their digits, and the fourth alone decides the rounding: "9996" gives 999 and
    // then 1000 g.
    const QString paddedFraction = fraction.leftJustified(3, QLatin1Char('0'));
    grams += paddedFraction.left(3).toLongLong();
    if (paddedFraction.size() > 3 && paddedFraction.at(3).digitValue() >= 5) {
        grams += 1; // the rest is at least half a gram
    }
    // The sign is applied after rounding the magnitude, which takes halves away from zero. A tiny
    // negative such as "-0,0001" comes out as plain 0, so its sign can only be seen in the text.
    return match.captured(1) == QLatin1String("-") ? -grams : grams;
}

TypedNumber readTypedPesos(const QString& text) {
    const QRegularExpressionMatch match = pesosPattern().match(text.trimmed());
    if (!match.hasMatch()) {
        return {.value = std::nullopt, .beyondLimit = false};
    }
    // The sign goes back in front of the digits so that parseWholeNumber sees it: "-$ 20.000"
    // becomes "-20.000" and then "-20000".
    QString digits = match.captured(1) + match.captured(2);
    digits.remove(QLatin1Char('.'));
    return withinLimit(parseWholeNumber(digits), true, match.captured(1) == QLatin1String("-"),
                       maxTypedPesos);
}

TypedNumber readTypedQuantity(const QString& text, ProductType type) {
    if (type == ProductType::standard) {
        const QString trimmed = text.trimmed();
        return withinLimit(parseWholeNumber(trimmed), wholeNumberPattern().match(trimmed).hasMatch(),
                           trimmed.startsWith(QLatin1Char('-')), maxTypedUnits);
    }
    const QString normalized = normalizedDecimal(text);
    // parseKilogramsAsGrams normalises again, which leaves an already normalised text as it is.
    return withinLimit(parseKilogramsAsGrams(normalized), isDecimalNumber(normalized),
                       normalized.startsWith(QLatin1Char('-')), maxTypedGrams);
}

std::optional<std::int64_t> readTypedStock(const QString& text, ProductType type) {
    const std::optional<std::int64_t> quantity = readTypedQuantity(text, type).value;
    const QString trimmed = text.trimmed();
    // The sign is checked in the text because rounding may have lost it. A nonzero digit must
    // follow, so "-0" still reads as a stock of 0 while "-0,0001" is refused.
    const bool belowZero =
        trimmed.startsWith(QLatin1Char('-')) &&
        std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (!quantity || *quantity < 0 || belowZero) {
        return std::nullopt;
    }
    return quantity;
}

QString typedQuantityText(std::int64_t quantity, ProductType type) {
    if (type == ProductType::standard) {
        return QString::number(quantity);
    }
    const bool negative = quantity < 0;
    // Unsigned, so that the smallest 64-bit number has a magnitude too.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(quantity)
                                             : static_cast<std::uint64_t>(quantity);
    QString text = QString::number(magnitude / 1000);
    if (const std::uint64_t grams = magnitude % 1000; grams != 0) {
        // The padding keeps the place of the digits: 50 g becomes "050", then "05", and reads
        // "0,05". The loop stops before the text is empty because grams is not 0.
        QString decimals = QStringLiteral("%1").arg(grams, 3, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0'))) {
            decimals.chop(1);
        }
        text += QLatin1Char(',') + decimals;
    }
    return negative ? QLatin1Char('-') + text : text;
}

CountedText splitTypedCount(const QString& text) {
    // The dot also matches line breaks, so whatever follows the first "*" is kept whole in the
    // rest, spaces included.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]+)\\s*\\*(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return {.count = std::nullopt, .refused = false, .rest = text};
    }
    const std::optional<std::int64_t> count = parseWholeNumber(match.captured(1));
    // A count too long for 64 bits has no value and is refused like 0 or 1000. The rest is still
    // returned without the count.
    const bool allowed = count && *count >= 1 && *count <= maxTypedCount;
    return {.count = allowed ? count : std::nullopt, .refused = !allowed, .rest = match.captured(2)};
}

QString countLimitText() {
    return QStringLiteral("Con * se agregan de 1 a %1 unidades de una vez.").arg(maxTypedCount);
}

QString pesosLimitText() {
    return QStringLiteral("Máximo ") + formatClp(maxTypedPesos);
}

QString pesosUnreadableText() {
    return QStringLiteral("Escriba el monto en pesos, solo con números (por ejemplo 1.500).");
}

QString quantityUnreadableText(ProductType type) {
    return type == ProductType::weighed
               ? QStringLiteral("Escriba el peso en kg, con coma para los gramos (por ejemplo 0,750).")
               : QStringLiteral("Escriba una cantidad entera de unidades (por ejemplo 3).");
}

QString notPositiveText() {
    return QStringLiteral("Debe ser mayor que cero.");
}

// The limits are spelled out here, unlike in pesosLimitText, so they must be changed together with
// maxTypedGrams and maxTypedUnits.
QString quantityLimitText(ProductType type) {
    return type == ProductType::weighed ? QStringLiteral("Máximo 1.000 kg")
                                        : QStringLiteral("Máximo 1.000.000 unidades");
}

// A sign or separator rules a text out: "12345678" passes, "1234567" and "1234567,8" do not.
bool looksLikeScannedCode(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^[0-9]{8,}$"));
    return code.match(text.trimmed()).hasMatch();
}
