#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/domain/reception.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One product received: the quantity (normalised: units, or grams) and its net cost, given either per
// unit (per kilogram for a weighed product) or for the whole line, never both.
struct ReceptionLineInput {
    ProductId productId;
    std::int64_t quantity = 0;
    std::optional<std::int64_t> unitCostPesos = std::nullopt;
    std::optional<std::int64_t> lineCostPesos = std::nullopt;
};

struct ReceiveGoodsInput {
    QString supplier; // trimmed here
    std::optional<ReceptionDocumentKind> documentKind = std::nullopt;
    std::optional<QString> documentNumber = std::nullopt; // blank means none
    std::vector<ReceptionLineInput> lines;
};

// Stores goods received from a supplier in one transaction: the reception with its lines; for every
// stock-tracked product its stock raised with a replenishment movement that names the reception; and for
// every product its cost brought to the moving weighted average of the stock on hand and the goods
// received. A product on several lines is read again for each, so each line averages with what the
// ones before it left.
class ReceiveGoods {
public:
    ReceiveGoods(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock);

    Reception call(const ReceiveGoodsInput& input);

private:
    std::unique_ptr<UnitOfWork> _unitOfWork;
    IdGenerator _idGenerator;
    Clock _clock;
};
