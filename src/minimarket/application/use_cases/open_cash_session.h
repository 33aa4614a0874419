#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/domain/cash_session.h"
#include "minimarket/domain/value_objects.h"

#include <cstdint>
#include <memory>

// "Abrir caja": a new session with its opening float. Refused with CashSessionAlreadyOpenException while
// one is open, and with InvalidArgument for a float below zero.
class OpenCashSession {
public:
    OpenCashSession(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    CashSession call(std::int64_t openingFloatPesos);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
