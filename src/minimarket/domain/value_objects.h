#pragma once

#include "minimarket/domain/instant.h"

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

// An amount in whole Chilean pesos.
struct Money {
    std::int64_t pesos = 0;

    // The difference of two amounts; a negative difference, or one beyond the 64-bit range, is refused.
    Money operator-(Money other) const;
};

class ProductId {
public:
    explicit ProductId(QString value)
        : _value(std::move(value)) {}
    const QString& value() const { return _value; }
    bool operator==(const ProductId&) const = default;

private:
    QString _value;
};

class SaleId {
public:
    explicit SaleId(QString value)
        : _value(std::move(value)) {}
    const QString& value() const { return _value; }
    bool operator==(const SaleId&) const = default;

private:
    QString _value;
};

class CashSessionId {
public:
    explicit CashSessionId(QString value)
        : _value(std::move(value)) {}
    const QString& value() const { return _value; }
    bool operator==(const CashSessionId&) const = default;

private:
    QString _value;
};

// A bar code or short code; kept trimmed, compared case-sensitively.
class ProductCode {
public:
    explicit ProductCode(const QString& value);
    const QString& value() const { return _value; }
    bool operator==(const ProductCode&) const = default;

private:
    QString _value;
};

template <> struct std::hash<ProductCode> {
    std::size_t operator()(const ProductCode& code) const noexcept { return qHash(code.value()); }
};
template <> struct std::hash<ProductId> {
    std::size_t operator()(const ProductId& id) const noexcept { return qHash(id.value()); }
};
template <> struct std::hash<SaleId> {
    std::size_t operator()(const SaleId& id) const noexcept { return qHash(id.value()); }
};

enum class ProductType { standard, weighed };
enum class StockUnit { unit, gram };
// One byte, so that the summary of a sale stays small.
enum class PaymentMethod : std::uint8_t { cash, card, transfer };
enum class CancellationStockMode { restored, kept };
enum class SaleLineKind { product, custom };
enum class StockMovementReason { sale, saleCancellation, replenishment, correction, spoilage, other };

// Stored names of the enumerations. Reading a name that is not listed throws InvalidArgument.
std::string_view storedName(ProductType value);
std::string_view storedName(StockUnit value);
std::string_view storedName(PaymentMethod value);
std::string_view storedName(CancellationStockMode value);
std::string_view storedName(SaleLineKind value);
std::string_view storedName(StockMovementReason value);

template <typename Enum> Enum enumFromStoredName(std::string_view name);
template <> ProductType enumFromStoredName<ProductType>(std::string_view name);
template <> StockUnit enumFromStoredName<StockUnit>(std::string_view name);
template <> PaymentMethod enumFromStoredName<PaymentMethod>(std::string_view name);
template <> CancellationStockMode enumFromStoredName<CancellationStockMode>(std::string_view name);
template <> SaleLineKind enumFromStoredName<SaleLineKind>(std::string_view name);
template <> StockMovementReason enumFromStoredName<StockMovementReason>(std::string_view name);

// Sums and differences of pesos and of normalised quantities never wrap around: a result beyond the
// 64-bit range throws InvalidArgument, "Amount is out of range" for pesos and "Quantity is out of range"
// for quantities.
std::int64_t addPesos(std::int64_t a, std::int64_t b);
std::int64_t subtractPesos(std::int64_t a, std::int64_t b);
std::int64_t addQuantities(std::int64_t a, std::int64_t b);
std::int64_t subtractQuantities(std::int64_t a, std::int64_t b);

// The amount of one line: quantity times price for a standard product; for a weighed product the
// quantity is in grams and the price per kilogram, rounded to the nearest peso with halves up. A
// subtotal beyond the 64-bit range throws InvalidArgument ("Amount is out of range").
std::int64_t calculateLineSubtotalPesos(ProductType type, std::int64_t quantity, std::int64_t unitPricePesos);

// Chilean cash rounding to 10 pesos: a last digit of 1 to 5 rounds down, 6 to 9 rounds up. Rounding up
// past the 64-bit range throws InvalidArgument ("Amount is out of range").
std::int64_t cashRoundedTotal(std::int64_t totalPesos);

// Draws version-4 UUID texts from a cryptographically secure source. Every generator of the program
// shares the process-wide system source unless a test hands it another one.
class IdGenerator {
public:
    explicit IdGenerator(QRandomGenerator& random = *QRandomGenerator::system())
        : _random(&random) {}
    QString newUuid();

private:
    QRandomGenerator* _random;
};

class Clock {
public:
    Instant nowUtc() const;
};
