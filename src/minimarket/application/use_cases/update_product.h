#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// What may change of a product. Its type and unit stay: its stock and movements are counted in them.
// The stock itself changes only through an adjustment, or when tracking is turned on.
struct UpdateProductInput {
    ProductId productId;
    QString name;
    std::optional<QString> code; // absent, empty or blank: no code
    std::int64_t salePricePesos = 0;
    std::optional<std::int64_t> stockThreshold; // normalised; ignored without stock tracking
    std::vector<QString> categoryIds;           // replace the product's categories, in this order
    // Whether the product tracks its stock from now on; absent: as stored. Turning it on needs the
    // stock counted now (normalised, 0 or more), recorded as a correction movement; turning it off
    // needs a stock of 0, so that no counted stock is dropped.
    std::optional<bool> stockTracking;
    std::optional<std::int64_t> countedStock;
    std::optional<std::int64_t> costPesos = std::nullopt; // net, per unit or per kilogram; none: unknown
};

// Changes an active product with the same checks, in the same order, as creating one, then its stock
// tracking, all in one transaction.
class UpdateProduct {
public:
    UpdateProduct(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    Product call(const UpdateProductInput& input);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
