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

struct ProductSaleLineInput {
    ProductId productId;
    std::int64_t quantity = 0; // units for a standard product, grams for a weighed one
};

struct CustomSaleLineInput {
    QString label;
    std::int64_t amountPesos = 0;
};

struct FinalizeSaleInput {
    std::vector<ProductSaleLineInput> productLines;
    std::vector<CustomSaleLineInput> customLines;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::optional<std::int64_t> cashReceivedPesos;
};

// Turns a cart into a stored sale: prices every product line from the catalogue, lowers tracked stock
// with one movement per line, and stores the sale in the till session that is open (none when the till
// is closed), adding it to that session's totals, all in one transaction.
class FinalizeSale {
public:
    FinalizeSale(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    // shownTotalPesos: the total the cashier was shown (the cash total for cash, the gross total
    // otherwise). When the stored prices give another, nothing is stored and ChargedTotalChangedException
    // says what they give: a till must never record an amount other than the one collected.
    Sale call(const FinalizeSaleInput& input, std::optional<std::int64_t> shownTotalPesos = std::nullopt);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
