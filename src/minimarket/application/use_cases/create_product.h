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

// Quantities arrive normalised: units for a standard product, grams for a weighed one.
struct CreateProductInput {
    QString name;
    std::optional<QString> code; // absent, empty or blank: no code
    ProductType productType = ProductType::standard;
    std::int64_t salePricePesos = 0; // per unit, or per kilogram for a weighed product
    bool stockTracking = false;
    std::optional<std::int64_t> initialStock;   // ignored without stock tracking
    std::optional<std::int64_t> stockThreshold; // ignored without stock tracking
    std::vector<QString> categoryIds;
    std::optional<std::int64_t> costPesos = std::nullopt; // net, per unit or per kilogram; none: unknown
};

class CreateProduct {
public:
    CreateProduct(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    Product call(const CreateProductInput& input);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
