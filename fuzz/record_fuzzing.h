#pragma once

#include "types/json_fields.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

// The body of every fuzz target: the input is the `data` text of a stored row, decoded as the services
// read it, with the row's identifier put in. A document that does not decode is an expected outcome; a
// crash, undefined behaviour, a leak or any other exception is a finding, and so is a decoded record
// that does not survive its own encoding (checked by `check`).
template <typename Check>
int decodeStoredRow(const std::uint8_t* data, std::size_t size, std::string_view idKey, Json id,
                    Check check) {
    try {
        check(rowDocument(std::string_view(reinterpret_cast<const char*>(data), size), idKey, std::move(id)));
    } catch (const RecordDecodeError&) {
    }
    return 0;
}

// Stops the run when a decoded record and the same record encoded and decoded again differ.
template <typename Record> void requireSame(const Record& decoded, const Record& again) {
    if (!(decoded == again)) {
        __builtin_trap();
    }
}
