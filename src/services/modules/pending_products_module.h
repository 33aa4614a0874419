#pragma once

#include "types/pending_product.h"

#include <vector>

using PendingProducts = std::vector<PendingProduct>;

// The pending-products part of the catalogue data service. Nothing in the program adds pending
// products or listens for them, so this part offers nothing yet.
class PendingProductsModule {
public:
    virtual ~PendingProductsModule() = default;
};
