#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/value_objects.h"

#include <memory>

// Withdraws an active product from the catalogue: it leaves the counter, the inventory, the replenishment
// list and the code look-ups, and its code may be given to another product. Past sales and movements keep
// what they recorded of it.
class ArchiveProduct {
public:
    ArchiveProduct(std::unique_ptr<UnitOfWork> unitOfWork, Clock clock);

    void call(const ProductId& productId);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    Clock _clock;
};
