#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/domain/cash_session.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct CloseCashSessionInput {
    CashSessionId sessionId;
    // The count by denomination; when empty, countedPesos is the count entered as one amount.
    std::vector<DenominationCount> counts;
    std::int64_t countedPesos = 0;
    std::int64_t leftInDrawerPesos = 0;
    QString note; // trimmed; blank is none
};

// "Cerrar caja": works out the expected cash from the session's totals as they stand inside the closing's
// own transaction, and stores it with the count, so that a sale committed before the closing is in its
// figures and one after it belongs to no closed session. A session that is no longer open (closed
// meanwhile, or another one) throws NoOpenCashSessionException; a count that does not add up, or a
// float for the next session outside the count, throws InvalidArgument.
class CloseCashSession {
public:
    CloseCashSession(std::unique_ptr<UnitOfWork> unitOfWork, Clock clock);

    // The session as closed, with its count.
    CashSession call(const CloseCashSessionInput& input);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    Clock _clock;
};
