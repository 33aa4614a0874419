/*
 * Decodes fuzzed text as a stored publisher row and requires the record to come back equal from
 * its own JSON.
 */
#include "record_fuzzing.h"
#include "types/editorial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return decodeStoredRow(data, size, "id", Json("5"), [](const Json& document) {
        const Editorial record = Editorial::fromMap(document);
        requireSame(record, Editorial::fromMap(Json::parse(record.toMap().dump())));
    });
}
