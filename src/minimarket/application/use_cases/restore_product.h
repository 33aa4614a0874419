#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"

#include <memory>
#include <optional>

// What a restore did: the product as it is back in the catalogue and, when an active product had taken
// its code while it was archived, that product (the restored one then comes back without a code).
struct RestoredProduct {
    Product product;
    std::optional<Product> codeHolder;
};

// Brings an archived product back to the counter, the inventory and the code look-ups, with its stock,
// tracking and categories as they were. Its code comes back with it unless an active product uses it.
class RestoreProduct {
public:
    RestoreProduct(std::unique_ptr<UnitOfWork> unitOfWork, Clock clock);

    RestoredProduct call(const ProductId& productId);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    Clock _clock;
};
