/*
 * Converts rows to domain objects, and a product to statement parameters, by column position.
 * Small readers check a column's stored type and return its value or throw; the functions for
 * whole rows combine them and pass the values to the domain types. The numbers used here follow
 * the column lists in the header, so a column inserted in a list shifts each number after it.
 * Reads count columns from 0 and binds count parameters from 1: a product's cost is column 12 and
 * parameter 13.
 */
#include "minimarket/infrastructure/sqlite/row_mapping.h"

#include "minimarket/infrastructure/sqlite/statement_cache.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <limits>
#include <stdexcept>

namespace {

// Called once a type check has failed, so a column that is not NULL must hold the wrong type.
[[noreturn]] void unreadable(const CachedStatement& row, int index) {
    const char* problem = row.columnType(index) == SQLITE_NULL ? " is NULL where a value is required"
                                                               : " holds a value of the wrong type";
    throw std::runtime_error(std::string("Column ") + row.columnName(index) + problem);
}

// The result is a view that owns no text, so callers parse or copy it while the row is still
// current.
std::string_view requiredText(const CachedStatement& row, int index) {
    if (row.columnType(index) != SQLITE_TEXT) {
        unreadable(row, index);
    }
    return row.columnText(index);
}

std::optional<std::string_view> optionalText(const CachedStatement& row, int index) {
    if (row.columnType(index) == SQLITE_NULL) {
        return std::nullopt;
    }
    return requiredText(row, index);
}

// The type is checked first because SQLite converts without complaint: the text 'abc' would read
// as 0 and 19.5 as 19.
std::int64_t requiredInteger(const CachedStatement& row, int index) {
    if (row.columnType(index) != SQLITE_INTEGER) {
        unreadable(row, index);
    }
    return row.columnInteger(index);
}

// Only NULL counts as absent; a value of another type still throws through requiredInteger.
std::optional<std::int64_t> optionalInteger(const CachedStatement& row, int index) {
    if (row.columnType(index) == SQLITE_NULL) {
        return std::nullopt;
    }
    return requiredInteger(row, index);
}

// Makes a copy, so the string outlives the row.
QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString requiredString(const CachedStatement& row, int index) {
    return toQString(requiredText(row, index));
}

// Empty text is not NULL, so it goes to ProductCode rather than counting as no code.
std::optional<ProductCode> optionalCode(const CachedStatement& row, int index) {
    const auto text = optionalText(row, index);
    if (!text) {
        return std::nullopt;
    }
    return ProductCode(toQString(*text));
}

Instant requiredTime(const CachedStatement& row, int index) {
    return parseTimestampText(requiredText(row, index));
}

template <typename Enum> Enum requiredEnum(const CachedStatement& row, int index) {
    return enumFromStoredName<Enum>(requiredText(row, index));
}

template <typename Enum> std::optional<Enum> optionalEnum(const CachedStatement& row, int index) {
    const auto text = optionalText(row, index);
    if (!text) {
        return std::nullopt;
    }
    return enumFromStoredName<Enum>(*text);
}

// The schema keeps it between 1 and 2^32 - 1; a file whose checks were left out is refused here rather
// than shown with a wrong number.
std::int64_t saleNumberFromRow(const CachedStatement& row) {
    // The place of sale_number in both saleColumns and saleSummaryColumns; the two lists must keep
    // it there.
    constexpr int column = 9;
    const std::int64_t number = requiredInteger(row, column);
    // The upper limit is also what lets saleSummaryFromRow narrow the number to 32 bits:
    // 4294967295 passes and 4294967296 throws.
    if (number < 1 || number > std::numeric_limits<std::uint32_t>::max()) {
        throw std::runtime_error(std::string("Column ") + row.columnName(column) + " is out of range");
    }
    return number;
}

} // namespace

void bindProduct(CachedStatement& statement, const Product& product) {
    statement.bind(1, product.id().value());
    statement.bind(2, product.name());
    if (product.code()) {
        statement.bind(3, product.code()->value());
    } else {
        statement.bindNull(3);
    }
    statement.bind(4, storedName(product.type()));
    statement.bind(5, storedName(product.stockUnit()));
    statement.bind(6, product.salePrice().pesos);
    // Written as 1 or 0, the two values that the table's CHECK accepts.
    statement.bind(7, std::int64_t{product.stockTracking() ? 1 : 0});
    statement.bind(8, product.stockOnHand());
    statement.bind(9, product.stockThreshold());
    // The entity keeps no archive time of its own; its last change is when it was archived.
    if (product.archived()) {
        statement.bind(10, timestampText(product.updatedAt()));
    } else {
        statement.bindNull(10);
    }
    statement.bind(11, timestampText(product.createdAt()));
    statement.bind(12, timestampText(product.updatedAt()));
    statement.bind(13, product.costPesos());
}

// A tracking value other than 1 reads as not tracked. archived_at is only tested for NULL, so its
// text is not parsed.
Product productFromRow(const CachedStatement& row) {
    return Product(ProductFields{
        .id = ProductId(requiredString(row, 0)),
        .name = requiredString(row, 1),
        .code = optionalCode(row, 2),
        .type = requiredEnum<ProductType>(row, 3),
        .stockUnit = requiredEnum<StockUnit>(row, 4),
        .salePrice = Money{requiredInteger(row, 5)},
        .stockTracking = requiredInteger(row, 6) == 1,
        .stockOnHand = optionalInteger(row, 7),
        .stockThreshold = optionalInteger(row, 8),
        .archived = row.columnType(9) != SQLITE_NULL,
        .createdAt = requiredTime(row, 10),
        .updatedAt = requiredTime(row, 11),
        .costPesos = optionalInteger(row, 12),
    });
}

// The list of lines starts empty, and the number is range-checked along with the rest.
SaleFields saleFieldsFromRow(const CachedStatement& row) {
    const auto cancelledAt = optionalText(row, 7);
    return SaleFields{
        .id = SaleId(requiredString(row, 0)),
        .occurredAt = requiredTime(row, 1),
        .paymentMethod = requiredEnum<PaymentMethod>(row, 2),
        .grossTotalPesos = requiredInteger(row, 3),
        .cashTotalPesos = optionalInteger(row, 4),
        .cashRoundingDeltaPesos = requiredInteger(row, 5),
        .cashReceivedPesos = optionalInteger(row, 6),
        .cancelledAt = cancelledAt ? std::optional(parseTimestampText(*cancelledAt)) : std::nullopt,
        .cancellationStockMode = optionalEnum<CancellationStockMode>(row, 8),
        .lines = {},
        .number = saleNumberFromRow(row),
        .cashSessionId = std::nullopt, // not among the columns read
    };
}

SaleSummaryRow saleSummaryFromRow(const CachedStatement& row) {
    // The summary has no place for the id, but reading it refuses a row that saleFieldsFromRow
    // would refuse, so a sale cannot be listed and then fail to open over this column.
    requiredText(row, 0);
    const Instant occurredAt = requiredTime(row, 1);
    const auto paymentMethod = requiredEnum<PaymentMethod>(row, 2);
    const std::int64_t gross = requiredInteger(row, 3);
    const auto cashTotal = optionalInteger(row, 4);
    const std::int64_t delta = requiredInteger(row, 5);
    // Read for its type check alone, like the id.
    optionalInteger(row, 6);
    const auto cancelledAt = optionalText(row, 7);
    if (cancelledAt) {
        // The time is dropped, as the summary keeps only whether the sale was cancelled; parsing
        // still throws on an unreadable stamp.
        parseTimestampText(*cancelledAt);
    }
    const auto stockMode = optionalEnum<CancellationStockMode>(row, 8);
    const auto number = static_cast<std::uint32_t>(saleNumberFromRow(row));
    // A missing cash total becomes 0, and hasCashTotal tells it from a real one: a card sale gives
    // 0 and false, a cash sale with a total of 0 gives 0 and true. The rowid needs no type check,
    // since SQLite's rowids are integers and never NULL.
    return {SaleSummary{
                .occurredAt = occurredAt,
                .grossTotalPesos = gross,
                .cashTotalPesos = cashTotal.value_or(0),
                .cashRoundingDeltaPesos = delta,
                .saleRow = row.columnInteger(saleRowColumn),
                .firstLineRow = 0,
                .storeRead = 0,
                .lineCount = 0,
                .number = number,
                .paymentMethod = paymentMethod,
                .hasCashTotal = cashTotal.has_value(),
                .cancelled = cancelledAt.has_value(),
                .linesScattered = false,
            },
            stockMode.has_value()};
}

SaleLine saleLineFromRow(const CachedStatement& row) {
    // The kind is decided first because a custom line has NULL for its product, quantity and unit
    // price, which the required readers below would reject. Such a line uses only its id, label
    // and subtotal.
    if (requiredEnum<SaleLineKind>(row, 3) == SaleLineKind::custom) {
        return SaleLine::custom(requiredString(row, 0), requiredString(row, 5), requiredInteger(row, 11));
    }
    // The type and unit snapshots must be present here, although the columns accept NULL. The code
    // and the unit cost may be absent.
    return SaleLine::product(ProductSaleLineFields{
        .id = requiredString(row, 0),
        .productId = ProductId(requiredString(row, 4)),
        .label = requiredString(row, 5),
        .productCodeSnapshot = optionalCode(row, 6),
        .productTypeSnapshot = requiredEnum<ProductType>(row, 7),
        .stockUnitSnapshot = requiredEnum<StockUnit>(row, 8),
        .quantityNormalized = requiredInteger(row, 9),
        .unitPricePesos = requiredInteger(row, 10),
        .subtotalPesos = requiredInteger(row, 11),
        .unitCostPesos = optionalInteger(row, 12),
    });
}

// SaleLine is built without its position, so a caller that orders or checks lines reads it from
// the same row with this.
std::int64_t saleLineOrderFromRow(const CachedStatement& row) {
    return requiredInteger(row, saleLineOrderColumn);
}

ReceptionFields receptionFieldsFromRow(const CachedStatement& row) {
    // Held in a variable because the conversion to QString must be skipped when the column is
    // NULL.
    const auto number = optionalText(row, 4);
    return ReceptionFields{
        .id = requiredString(row, 0),
        .receivedAt = requiredTime(row, 1),
        .supplier = requiredString(row, 2),
        .documentKind = optionalEnum<ReceptionDocumentKind>(row, 3),
        .documentNumber = number ? std::optional(toQString(*number)) : std::nullopt,
        .lines = {},
    };
}

// No constant lists these columns, so a query has to select them in exactly the order the header's
// comment gives.
ReceptionLine receptionLineFromRow(const CachedStatement& row) {
    return ReceptionLine(ReceptionLineFields{
        .id = requiredString(row, 0),
        .productId = ProductId(requiredString(row, 1)),
        .productNameSnapshot = requiredString(row, 2),
        .productTypeSnapshot = requiredEnum<ProductType>(row, 3),
        .quantityNormalized = requiredInteger(row, 4),
        .unitCostPesos = requiredInteger(row, 5),
        .lineCostPesos = requiredInteger(row, 6),
    });
}

Category categoryFromRow(const CachedStatement& row) {
    return Category(requiredString(row, 0), requiredString(row, 1));
}

// Gives callers outside this unit the same check: NULL or a value that is not text throws, naming
// the column.
QString textFromRow(const CachedStatement& row, int index) {
    return requiredString(row, index);
}
