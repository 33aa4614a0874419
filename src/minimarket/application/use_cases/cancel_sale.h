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
// still track stock. A till session that is open counts the cancellation, and gives back the cash of a
// cash sale from its drawer; with the till closed no drawer is touched.
class CancelSale {
public:
    CancelSale(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    Sale call(const CancelSaleInput& input);

private:
    void recordInOpenCashSession(MinimarketTransaction& tx, const Sale& cancelled, Instant now);

    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
