#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/domain/cash_session.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <cstdint>
#include <memory>

struct CashMovementInput {
    CashMovementKind kind = CashMovementKind::cashIn; // an ingreso or a retiro
    std::int64_t amountPesos = 0;
    QString reason;
};

// "Ingreso" and "Retiro": cash put into or taken out of the drawer of the open session, with a reason.
// No open session throws NoOpenCashSessionException; an amount of zero or less, a blank reason or a
// cancellation's kind throw InvalidArgument.
class RecordCashMovement {
public:
    RecordCashMovement(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    CashMovement call(const CashMovementInput& input);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
