/*
 * Finds a position by identifier text. Texts are appended end to end, then build hashes each one
 * into a table of positions, and find probes that table. The table holds no text, so each
 * candidate is compared with its slice of the buffer.
 */
#include "minimarket/infrastructure/sqlite/sale_id_index.h"

#include <bit>
#include <functional>

void SaleIdIndex::reserve(std::size_t count) {
    // Identifiers are 36-character texts.
    _texts.reserve(count * 36);
    _ends.reserve(count);
}

void SaleIdIndex::add(std::string_view id) {
    _texts.append(id);
    _ends.push_back(_texts.size());
}

std::string_view SaleIdIndex::idAt(std::uint32_t position) const {
    const std::size_t begin = position == 0 ? 0 : _ends[position - 1];
    return std::string_view(_texts).substr(begin, _ends[position] - begin);
}

void SaleIdIndex::build() {
    // At most half full, so that probe runs stay short.
    _slots.assign(std::bit_ceil(_ends.size() * 2 + 2), Slot{});
    // The 2 added above leaves free slots even with no identifiers, and a search for an unknown
    // text ends only at one: 3 identifiers give 8 slots, 4 give 16.
    const std::size_t mask = _slots.size() - 1;
    for (std::uint32_t position = 0; position < _ends.size(); ++position) {
        const std::uint64_t hash = std::hash<std::string_view>{}(idAt(position));
        std::size_t slot = hash & mask;
        // Of a text added twice, the first position lies earlier on the probe path, so find
        // answers that one.
        while (_slots[slot].position != notFound) {
            slot = (slot + 1) & mask;
        }
        _slots[slot] = Slot{static_cast<std::uint32_t>(hash >> 32), position};
    }
}

std::uint32_t SaleIdIndex::find(std::string_view id) const {
    if (_slots.empty()) {
        return notFound;
    }
    const std::uint64_t hash = std::hash<std::string_view>{}(id);
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t slot = hash & mask; _slots[slot].position != notFound; slot = (slot + 1) & mask) {
        if (_slots[slot].hash == high && idAt(_slots[slot].position) == id) {
            return _slots[slot].position;
        }
    }
    return notFound;
}
