#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <cstdint>
#include <memory>

struct AdjustStockInput {
    ProductId productId;
    std::int64_t delta = 0; // signed, normalised
    StockMovementReason reason = StockMovementReason::correction;
    QString note; // blank means no note
};

// A manual change of a product's stock, recorded with its reason as one stock movement.
class AdjustStock {
public:
    AdjustStock(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    StockMovement call(const AdjustStockInput& input);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
