/*
 * Builds sale records from JSON objects. Venta::fromMap reads the sale's own members and passes
 * each entry of its "Venta_Items" list to VentaItem::fromMap, which passes a nested "Productos"
 * object on to Producto::fromJson. Errors travel the other way as exceptions, so a single bad line
 * fails the whole sale.
 */
#include "types/venta.h"

using namespace json_fields;

namespace {

std::optional<CancellationMode> optionalCancellationMode(const Json& map) {
    const Json* value = member(map, "cancellation_mode");
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_string()) {
        const std::string& name = value->get_ref<const std::string&>();
        if (name == "stockRestored") {
            return CancellationMode::stockRestored;
        }
        if (name == "stockKept") {
            return CancellationMode::stockKept;
        }
    }
    // Reached by a value that is no string and by a string that matches neither name. The message
    // gives the JSON type, not the text: 7 ends it with (number), "kept" with (string).
    throw RecordDecodeError(std::string("\"cancellation_mode\" names no mode (") + value->type_name() + ")");
}

} // namespace

VentaItem VentaItem::fromMap(const Json& map) {
    requireObject(map, "Venta_Items");
    const Json* producto = member(map, "Productos");
    return {
        .id = optionalTextForm(map, "id"),
        .ventaId = optionalTextForm(map, "venta_id"),
        .productId = integerOrZero(map, "product_id"),
        .quantity = integerOrZero(map, "quantity"),
        .unitPrice = integerOrZero(map, "unit_price"),
        .subtotal = integerOrZero(map, "subtotal"),
        .producto = producto ? std::optional(Producto::fromJson(requireObject(*producto, "Productos")))
                             : std::nullopt,
    };
}

Venta Venta::fromMap(const Json& map) {
    requireObject(map, "venta");
    // A sale without a list of lines gets an empty vector, so callers cannot tell it from one
    // whose list is empty.
    return {
        .id = optionalTextForm(map, "id"),
        .fechaVenta = optionalDateTime(map, "fecha_venta"),
        .grossTotal = integerOrZero(map, "gross_total"),
        .paymentMethod = optionalTextForm(map, "payment_method"),
        .cancelledAt = optionalDateTime(map, "cancelled_at"),
        .cancellationMode = optionalCancellationMode(map),
        .items =
            optionalObjectList(map, "Venta_Items", &VentaItem::fromMap).value_or(std::vector<VentaItem>{}),
    };
}
