#pragma once

// A product waiting to be added to the local inventory store. The program only ever holds empty lists
// of them, so it reads and writes none of their fields.
struct PendingProduct {
    bool operator==(const PendingProduct&) const = default;
};
