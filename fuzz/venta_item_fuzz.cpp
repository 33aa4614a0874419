#include "record_fuzzing.h"
#include "types/venta.h"

// A sale line is stored inside its sale: the input is the line's object, reached as the sale reads it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return decodeStoredRow(data, size, "id", Json(1), [](const Json& document) {
        const VentaItem item = VentaItem::fromMap(document);
        if (item.id != QStringLiteral("1")) {
            __builtin_trap();
        }
    });
}
