#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/domain/entities.h"

#include <memory>
#include <vector>

// The products the shop should reorder, most urgent first: negative stock, then none, then low stock.
class ListReplenishmentCandidates {
public:
    explicit ListReplenishmentCandidates(std::unique_ptr<ProductRepository> products);

    ProductList call();

private:
    std::unique_ptr<ProductRepository> _products;
};
