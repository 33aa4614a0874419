#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Positions of sales by the UTF-8 text of their identifiers, for grouping a whole table of sale lines
// by sale. The texts live in one buffer and the slots in one array, so that a million sales cost a
// handful of allocations rather than two each, and about 60 bytes apiece.
class SaleIdIndex {
public:
    static constexpr std::uint32_t notFound = static_cast<std::uint32_t>(-1);

    void reserve(std::size_t count);
    // Adds the next position's identifier; positions count from 0 in the order of adding.
    void add(std::string_view id);
    // Makes the added identifiers searchable; call once, after the last add.
    void build();
    std::uint32_t find(std::string_view id) const;
    // Whether that position's identifier is this one; false for a position that was not added.
    bool holds(std::uint32_t position, std::string_view id) const {
        return position < _ends.size() && idAt(position) == id;
    }

private:
    struct Slot {
        std::uint32_t hash = 0; // the high half of the text's hash, to pass over most other texts at once
        std::uint32_t position = notFound;
    };

    std::string_view idAt(std::uint32_t position) const;

    std::string _texts;
    std::vector<std::size_t> _ends; // end of each position's text in _texts
    std::vector<Slot> _slots;       // open addressing, size a power of two
};
