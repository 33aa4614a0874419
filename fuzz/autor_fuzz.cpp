/*
 * Decodes fuzzed text as a stored author row and traps when encoding and decoding again changes
 * the record.
 */
#include "record_fuzzing.h"
#include "types/autor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return decodeStoredRow(data, size, "id", Json("5"), [](const Json& document) {
        const Autor record = Autor::fromMap(document);
        requireSame(record, Autor::fromMap(Json::parse(record.toMap().dump())));
    });
}
