/*
 * Passes on the repository's list unchanged, so which products appear, and their order, is decided
 * there.
 */
#include "minimarket/application/use_cases/list_replenishment_candidates.h"

ListReplenishmentCandidates::ListReplenishmentCandidates(std::unique_ptr<ProductRepository> products)
    : _products(std::move(products)) {}

ProductList ListReplenishmentCandidates::call() {
    return _products->listReplenishmentCandidates();
}
