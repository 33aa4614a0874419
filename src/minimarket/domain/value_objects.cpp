/*
 * Supplies the arithmetic, stored enum names, identifiers and time that the domain's values rest
 * on. Peso and quantity sums go through checked helpers that throw instead of wrapping, with the
 * message chosen by the kind of amount. Enum names are written and read through the same arrays,
 * so the two directions cannot drift apart.
 */
#include "minimarket/domain/value_objects.h"

#include "minimarket/domain/errors.h"

#include <array>

namespace {

constexpr const char* amountOutOfRange = "Amount is out of range";
constexpr const char* quantityOutOfRange = "Quantity is out of range";

// The builtin reports whether the true result fits 64 bits, which avoids signed overflow,
// undefined in C++. Negative results pass: refusing them is left to callers such as Money.
std::int64_t checkedSum(std::int64_t a, std::int64_t b, const char* outOfRange) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        throw InvalidArgument(outOfRange);
    }
    return result;
}

std::int64_t checkedDifference(std::int64_t a, std::int64_t b, const char* outOfRange) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        throw InvalidArgument(outOfRange);
    }
    return result;
}

std::int64_t checkedProduct(std::int64_t a, std::int64_t b, const char* outOfRange) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        throw InvalidArgument(outOfRange);
    }
    return result;
}

} // namespace

std::int64_t addPesos(std::int64_t a, std::int64_t b) {
    return checkedSum(a, b, amountOutOfRange);
}
std::int64_t subtractPesos(std::int64_t a, std::int64_t b) {
    return checkedDifference(a, b, amountOutOfRange);
}
std::int64_t addQuantities(std::int64_t a, std::int64_t b) {
    return checkedSum(a, b, quantityOutOfRange);
}
std::int64_t subtractQuantities(std::int64_t a, std::int64_t b) {
    return checkedDifference(a, b, quantityOutOfRange);
}

// Equal amounts give 0; only a result below zero is refused.
Money Money::operator-(Money other) const {
    const std::int64_t difference = subtractPesos(pesos, other.pesos);
    if (difference < 0) {
        throw InvalidArgument("Money cannot be negative");
    }
    return Money{difference};
}

// Trimming comes before the check, so a code of blanks alone is refused too.
ProductCode::ProductCode(const QString& value)
    : _value(value.trimmed()) {
    if (_value.isEmpty()) {
        throw InvalidArgument("Product code cannot be empty");
    }
}

namespace {

// The index of the matching name becomes the enum value, which holds only for enumerators numbered
// from 0 without gaps. The match is exact, case included, and enumName serves only the error text.
template <typename Enum, std::size_t N>
Enum lookUp(const std::array<std::string_view, N>& names, std::string_view name, const char* enumName) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            return static_cast<Enum>(i);
        }
    }
    throw InvalidArgument(std::string("Unknown ") + enumName + " name: " + std::string(name));
}

// The order in these arrays must follow the values of the enumerators, since an index is cast to
// the enum and back. Reordering one side alone changes what names already stored mean, and a new
// enumerator needs its name at the matching index.
constexpr std::array<std::string_view, 2> productTypeNames{"standard", "weighed"};
constexpr std::array<std::string_view, 2> stockUnitNames{"unit", "gram"};
constexpr std::array<std::string_view, 3> paymentMethodNames{"cash", "card", "transfer"};
constexpr std::array<std::string_view, 2> cancellationStockModeNames{"restored", "kept"};
constexpr std::array<std::string_view, 2> saleLineKindNames{"product", "custom"};
constexpr std::array<std::string_view, 6> stockMovementReasonNames{
    "sale", "saleCancellation", "replenishment", "correction", "spoilage", "other"};

} // namespace

// Here and in the overloads below, at() throws std::out_of_range for a value beyond the table
// instead of reading past it.
std::string_view storedName(ProductType value) {
    return productTypeNames.at(static_cast<std::size_t>(value));
}
std::string_view storedName(StockUnit value) {
    return stockUnitNames.at(static_cast<std::size_t>(value));
}
std::string_view storedName(PaymentMethod value) {
    return paymentMethodNames.at(static_cast<std::size_t>(value));
}
std::string_view storedName(CancellationStockMode value) {
    return cancellationStockModeNames.at(static_cast<std::size_t>(value));
}
std::string_view storedName(SaleLineKind value) {
    return saleLineKindNames.at(static_cast<std::size_t>(value));
}
std::string_view storedName(StockMovementReason value) {
    return stockMovementReasonNames.at(static_cast<std::size_t>(value));
}

template <> ProductType enumFromStoredName<ProductType>(std::string_view name) {
    return lookUp<ProductType>(productTypeNames, name, "ProductType");
}
template <> StockUnit enumFromStoredName<StockUnit>(std::string_view name) {
    return lookUp<StockUnit>(stockUnitNames, name, "StockUnit");
}
template <> PaymentMethod enumFromStoredName<PaymentMethod>(std::string_view name) {
    return lookUp<PaymentMethod>(paymentMethodNames, name, "PaymentMethod");
}
template <> CancellationStockMode enumFromStoredName<CancellationStockMode>(std::string_view name) {
    return lookUp<CancellationStockMode>(cancellationStockModeNames, name, "CancellationStockMode");
}
template <> SaleLineKind enumFromStoredName<SaleLineKind>(std::string_view name) {
    return lookUp<SaleLineKind>(saleLineKindNames, name, "SaleLineKind");
}
template <> StockMovementReason enumFromStoredName<StockMovementReason>(std::string_view name) {
    return lookUp<StockMovementReason>(stockMovementReasonNames, name, "StockMovementReason");
}

std::int64_t calculateLineSubtotalPesos(ProductType type, std::int64_t quantity,
                                        std::int64_t unitPricePesos) {
    if (unitPricePesos < 0) {
        throw InvalidArgument("Price cannot be negative");
    }
    if (quantity <= 0) {
        throw InvalidArgument("Quantity must be positive");
    }
    // Checked before the division, so a weighed line is refused when this product passes 64 bits,
    // even if a thousandth of it would fit.
    const std::int64_t product = checkedProduct(quantity, unitPricePesos, amountOutOfRange);
    // Grams times a price per kilogram is a thousand times too large; adding 500 first rounds
    // halves up. 250 grams at 1990 make 497500, then 498000 / 1000 = 498.
    if (type == ProductType::weighed) {
        return addPesos(product, 500) / 1000;
    }
    return product;
}

// Rounds to a multiple of ten, with a last digit of 5 going down: 1235 becomes 1230 and 1236
// becomes 1240.
std::int64_t cashRoundedTotal(std::int64_t totalPesos) {
    if (totalPesos < 0) {
        throw InvalidArgument("Total cannot be negative");
    }
    const std::int64_t lastDigit = totalPesos % 10;
    if (lastDigit <= 5) {
        return totalPesos - lastDigit;
    }
    return addPesos(totalPesos - lastDigit, 10);
}

// Makes a random version 4 UUID in lower-case text: 128 random bits, of which six are then
// overwritten with the fixed version and variant marks.
QString IdGenerator::newUuid() {
    std::array<quint32, 4> words{};
    _random->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Takes the lowest byte of a word first, so byte 5 is bits 8 to 15 of word 1. Shifting
        // gives the same bytes whatever the machine's byte order.
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    }
    // The upper half of byte 6 becomes 4, the version.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become 10, the standard variant, so its first hex digit is 8, 9,
    // a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

    static constexpr char hex[] = "0123456789abcdef";
    // 32 hex digits and 4 hyphens. The text starts uninitialised, so the loop has to write all 36
    // positions.
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes split the digits into groups of 8, 4, 4, 4 and 12.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            *out++ = QLatin1Char('-');
        }
        *out++ = QLatin1Char(hex[bytes[i] >> 4]);
        *out++ = QLatin1Char(hex[bytes[i] & 0x0F]);
    }
    return text;
}

// The cast drops whatever the system clock counts below a microsecond, so that the time fits
// Instant.
Instant Clock::nowUtc() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}
