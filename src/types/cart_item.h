#pragma once

// A line of a cart of the local inventory store. The program only ever holds empty lists of them, so it
// reads and writes none of their fields.
struct CartItem {
    bool operator==(const CartItem&) const = default;
};
