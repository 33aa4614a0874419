#include "record_fuzzing.h"
#include "types/venta.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return decodeStoredRow(data, size, "id", Json("v-1"), [](const Json& document) {
        const Venta venta = Venta::fromMap(document);
        // Sales are only read; what they hold must at least be what the document says.
        if (venta.id != QStringLiteral("v-1")) {
            __builtin_trap();
        }
    });
}
