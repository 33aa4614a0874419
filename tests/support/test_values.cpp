/*
 * Supplies entities with valid defaults and turns entities into single lines of text for
 * comparison. The builders draw a new id for each product, line and sale, while the product dates
 * are fixed. makeSale works out its totals from the lines it is given. The describe functions
 * write fields in a fixed order between bars, using the stored names of enumerations and the
 * store's timestamp text, so a mismatch shows which position differs.
 */
#include "support/test_values.h"

#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <QStringList>

namespace {

QString text(Instant instant) {
    return QString::fromStdString(timestampText(instant));
}

// An empty value reads "none", so it cannot be mistaken for a zero, which reads "0". The choice is
// made at compile time because each branch compiles only for its own types: value->value() would
// not compile for an integer, for example.
template <typename T> QString optionalText(const std::optional<T>& value) {
    if (!value) {
        return QStringLiteral("none");
    }
    if constexpr (std::is_integral_v<T>) {
        return QString::number(*value);
    } else if constexpr (std::is_same_v<T, Instant>) {
        return text(*value);
    } else if constexpr (std::is_same_v<T, ProductCode> || std::is_same_v<T, ProductId>) {
        return value->value();
    } else {
        // The remaining types are enumerations, and each needs a storedName overload; a type
        // without one fails to compile here.
        return QString::fromUtf8(storedName(*value));
    }
}

} // namespace

Instant instantAt(std::string_view isoText) {
    return parseTimestampText(isoText);
}

// Two calls with the same name give different products, since each takes a new id. A test that
// compares two versions of one product must therefore copy the fields rather than call this again.
ProductFields productFields(const QString& name) {
    const Instant created = instantAt("2024-01-02T10:00:00Z");
    return ProductFields{
        .id = ProductId(IdGenerator().newUuid()),
        .name = name,
        .code = std::nullopt,
        .type = ProductType::standard,
        .stockUnit = StockUnit::unit,
        .salePrice = Money{1000},
        .stockTracking = true,
        .stockOnHand = 10,
        .stockThreshold = std::nullopt,
        .archived = false,
        .createdAt = created,
        .updatedAt = created,
    };
}

Product makeProduct(const QString& name) {
    return Product(productFields(name));
}

// The new id belongs to the line, so selling the same product twice gives two separate lines.
SaleLine productLine(const Product& product, std::int64_t quantity) {
    return pricedProductLine(IdGenerator().newUuid(), product, quantity);
}

SaleLine customLine(const QString& label, std::int64_t amountPesos) {
    return SaleLine::custom(IdGenerator().newUuid(), label, amountPesos);
}

Sale makeSale(std::vector<SaleLine> lines, Instant occurredAt, PaymentMethod method) {
    // The total is summed before the lines are moved into the sale below. With no lines it stays
    // 0.
    std::int64_t gross = 0;
    for (const SaleLine& line : lines) {
        gross += line.subtotalPesos();
    }
    // Only a cash sale carries a rounded total, and the delta is rounded minus gross: if 1994 were
    // rounded to 1990, the delta would be -4. Other methods get no cash total and a delta of 0.
    const bool cash = method == PaymentMethod::cash;
    const std::int64_t cashTotal = cashRoundedTotal(gross);
    // The received amount, cancellation and cash session start empty. To set them, a test copies
    // fields(), changes the copy and builds a new Sale from it.
    return Sale(SaleFields{
        .id = SaleId(IdGenerator().newUuid()),
        .occurredAt = occurredAt,
        .paymentMethod = method,
        .grossTotalPesos = gross,
        .cashTotalPesos = cash ? std::optional(cashTotal) : std::nullopt,
        .cashRoundingDeltaPesos = cash ? cashTotal - gross : 0,
        .cashReceivedPesos = std::nullopt,
        .cancelledAt = std::nullopt,
        .cancellationStockMode = std::nullopt,
        .lines = std::move(lines),
        .cashSessionId = std::nullopt,
    });
}

// For a product with the defaults of productFields, the middle of the text reads
// 1000|tracked|10|none|active: price, tracking, stock, threshold and archived state. Neighbouring
// numbers are told apart by position alone, so a new field should be added in the same place for
// both sides of a comparison.
QString describe(const Product& product) {
    return QStringList{product.id().value(),
                       product.name(),
                       optionalText(product.code()),
                       QString::fromUtf8(storedName(product.type())),
                       QString::fromUtf8(storedName(product.stockUnit())),
                       QString::number(product.salePrice().pesos),
                       product.stockTracking() ? QStringLiteral("tracked") : QStringLiteral("untracked"),
                       optionalText(product.stockOnHand()),
                       optionalText(product.stockThreshold()),
                       product.archived() ? QStringLiteral("archived") : QStringLiteral("active"),
                       text(product.createdAt()),
                       text(product.updatedAt()),
                       QStringLiteral("cost ") + optionalText(product.costPesos())}
        .join(QLatin1Char('|'));
}

QString describe(const SaleLine& line) {
    return QStringList{line.id(),
                       QString::fromUtf8(storedName(line.kind())),
                       optionalText(line.productId()),
                       line.label(),
                       optionalText(line.productCodeSnapshot()),
                       optionalText(line.productTypeSnapshot()),
                       optionalText(line.stockUnitSnapshot()),
                       optionalText(line.quantityNormalized()),
                       optionalText(line.unitPricePesos()),
                       QString::number(line.subtotalPesos()),
                       QStringLiteral("cost ") + optionalText(line.unitCostPesos())}
        .join(QLatin1Char('|'));
}

QString describe(const Sale& sale) {
    QStringList parts{sale.id().value(),
                      text(sale.occurredAt()),
                      QString::fromUtf8(storedName(sale.paymentMethod())),
                      QString::number(sale.grossTotalPesos()),
                      optionalText(sale.cashTotalPesos()),
                      QString::number(sale.cashRoundingDeltaPesos()),
                      optionalText(sale.cashReceivedPesos()),
                      optionalText(sale.cancelledAt()),
                      optionalText(sale.cancellationStockMode())};
    // The brackets keep a line's own bars apart from those of the sale. Lines appear in the sale's
    // order, so the same lines in another order give a different text.
    for (const SaleLine& line : sale.lines()) {
        parts << QLatin1Char('[') + describe(line) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char('|'));
}

QString describe(const SaleSummary& summary) {
    // Each arg() fills the lowest marker left, so the order of the calls matters. A cost of 600, a
    // costed gross of 1000 and one line without cost read "cost 600 of gross 1000, 1 lines
    // without".
    return QStringList{text(summary.occurredAt),
                       QString::fromUtf8(storedName(summary.paymentMethod)),
                       QString::number(summary.grossTotalPesos),
                       optionalText(summary.cashTotal()),
                       QString::number(summary.cashRoundingDeltaPesos),
                       summary.cancelled ? QStringLiteral("cancelled") : QStringLiteral("standing"),
                       QString::number(summary.lineCount) + QStringLiteral(" lines"),
                       QStringLiteral("cost %1 of gross %2, %3 lines without")
                           .arg(summary.costPesos)
                           .arg(summary.costedGrossPesos)
                           .arg(summary.linesWithoutCost)}
        .join(QLatin1Char('|'));
}
