#include "minimarket/presentation/formatters/formatters.h"

namespace {

// The magnitude without overflow, also for the most negative amount.
std::uint64_t magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The digits with every three grouped by ".", as the shop writes thousands.
QString groupedDigits(std::uint64_t value) {
    const QString digits = QString::number(value);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += u'.';
        }
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

QString formatClp(std::int64_t pesos) {
    return (pesos < 0 ? QStringLiteral("$-") : QStringLiteral("$")) + groupedDigits(magnitude(pesos));
}

QString formatStock(std::optional<std::int64_t> quantity, std::string_view unitName) {
    if (!quantity) {
        return QStringLiteral("Sin control de stock");
    }
    if (unitName == "gram") {
        const std::uint64_t grams = magnitude(*quantity);
        // A "." would read as thousands here: the decimals follow a comma.
        return QStringLiteral("%1%2,%3 kg")
            .arg(*quantity < 0 ? QStringLiteral("-") : QString())
            .arg(groupedDigits(grams / 1000))
            .arg(grams % 1000, 3, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1 un.").arg(*quantity);
}

QString formatPercent(double ratio) {
    return QString::number(ratio * 100.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" %");
}
