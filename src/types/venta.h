#pragma once

#include "minimarket/domain/instant.h"
#include "types/json_fields.h"
#include "types/producto.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// What happened to the stock of a cancelled sale; stored by name.
enum class CancellationMode { stockRestored, stockKept };

// A line of a sale of the local inventory store.
struct VentaItem {
    std::optional<QString> id{};
    std::optional<QString> ventaId{};
    std::int64_t productId = 0;
    std::int64_t quantity = 0;
    std::int64_t unitPrice = 0;
    std::int64_t subtotal = 0;
    // The product as the line recorded it, with the product's own "item_id".
    std::optional<Producto> producto{};

    // Throws RecordDecodeError when a member has the wrong type.
    static VentaItem fromMap(const Json& map);

    bool operator==(const VentaItem&) const = default;
};

// A sale of the local inventory store; the program only reads them.
struct Venta {
    std::optional<QString> id{};
    std::optional<Instant> fechaVenta{};
    std::int64_t grossTotal = 0;
    std::optional<QString> paymentMethod{};
    std::optional<Instant> cancelledAt{};
    std::optional<CancellationMode> cancellationMode{};
    std::vector<VentaItem> items{};

    // Throws RecordDecodeError when a member has the wrong type, a date does not parse or the
    // cancellation mode names no mode.
    static Venta fromMap(const Json& map);

    bool operator==(const Venta&) const = default;
};
