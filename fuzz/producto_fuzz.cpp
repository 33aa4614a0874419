/*
 * Decodes fuzzed text as a product row, identified by item_id instead of id, and requires its JSON
 * to give an equal product.
 */
#include "record_fuzzing.h"
#include "types/producto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return decodeStoredRow(data, size, "item_id", Json(12), [](const Json& document) {
        const Producto producto = Producto::fromJson(document);
        requireSame(producto, Producto::fromJson(Json::parse(producto.toJson().dump())));
    });
}
