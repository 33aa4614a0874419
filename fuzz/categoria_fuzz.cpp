/*
 * Decodes fuzzed text as a stored category row; a record that another trip through JSON alters
 * stops the run.
 */
#include "record_fuzzing.h"
#include "types/categoria.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return decodeStoredRow(data, size, "id", Json("5"), [](const Json& document) {
        const Categoria record = Categoria::fromMap(document);
        requireSame(record, Categoria::fromMap(Json::parse(record.toMap().dump())));
    });
}
