#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"

#include <memory>

struct CancelSaleInput {
    SaleId saleId;
    CancellationStockMode stockMode = CancellationStockMode::kept;
};

// Marks a stored sale cancelled and, when asked, gives the sold quantities back to the products that
// still track stock.
class CancelSale {
public:
    CancelSale(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    Sale call(const CancelSaleInput& input);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
