/*
 * Takes in a delivery line by line within one transaction: each line is checked, its missing cost
 * figure is worked out, and the product's cost and tracked stock are updated at once. The
 * reception is stored after the loop, followed by its stock movements. A bad line can therefore
 * throw after earlier lines have issued updates, and the transaction has to undo those.
 */
#include "minimarket/application/use_cases/receive_goods.h"

#include "minimarket/domain/moving_average_cost.h"

ReceiveGoods::ReceiveGoods(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

Reception ReceiveGoods::call(const ReceiveGoodsInput& input) {
    if (input.lines.empty()) {
        throw EmptyReceptionException();
    }
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const QString receptionId = _idGenerator.newUuid();
        const Instant now = _clock.nowUtc();
        std::vector<ReceptionLine> lines;
        lines.reserve(input.lines.size());
        // Movements refer to the reception, so they wait until its row exists.
        std::vector<StockMovement> movements;

        for (const ReceptionLineInput& lineInput : input.lines) {
            // True when exactly one of the two costs is present; both or neither makes the line
            // invalid.
            const bool oneCost = lineInput.unitCostPesos.has_value() != lineInput.lineCostPesos.has_value();
            // An absent cost reads as zero and passes the sign test. A given cost of zero is
            // accepted too, so free goods can be received.
            if (lineInput.quantity <= 0 || !oneCost || lineInput.unitCostPesos.value_or(0) < 0 ||
                lineInput.lineCostPesos.value_or(0) < 0) {
                throw InvalidReceptionLineException();
            }
            const std::optional<Product> product = tx.products.getActiveById(lineInput.productId);
            if (!product) {
                throw ProductNotFoundForReceptionException();
            }
            const bool weighed = product->type() == ProductType::weighed;
            // The cost that was typed is kept as it is and the other is derived from it. For 3
            // units at 1000 for the line, a unit cost rounded to 333 would multiply back to 999,
            // yet the line still stores 1000.
            const std::int64_t unitCost =
                lineInput.unitCostPesos
                    ? *lineInput.unitCostPesos
                    : unitCostOfLine(weighed, lineInput.quantity, *lineInput.lineCostPesos);
            const std::int64_t lineCost =
                lineInput.lineCostPesos
                    ? *lineInput.lineCostPesos
                    : calculateLineSubtotalPesos(product->type(), lineInput.quantity, unitCost);
            // Name and type are copied into the line, so it keeps them as they were on receipt if
            // the product changes later.
            lines.emplace_back(ReceptionLineFields{
                .id = _idGenerator.newUuid(),
                .productId = product->id(),
                .productNameSnapshot = product->name(),
                .productTypeSnapshot = product->type(),
                .quantityNormalized = lineInput.quantity,
                .unitCostPesos = unitCost,
                .lineCostPesos = lineCost,
            });

            // Without stock kept, nothing is known of the goods on hand: the received cost stands alone.
            const std::int64_t stockBefore =
                product->stockTracking() ? product->stockOnHand().value_or(0) : 0;
            // Averages over the stock as it was before this line, so stockBefore must not include
            // the received quantity. With 10 on hand at 100 and 10 received at 200, the cost
            // becomes (1000 + 2000) / 20 = 150. A second line for the product then starts from 20
            // at 150.
            tx.products.updateCost(product->id(), movingAverageCost(stockBefore, product->costPesos(),
                                                                    lineInput.quantity, unitCost));
            // Products without tracking get their cost updated above but no stock change and no
            // movement.
            if (product->stockTracking()) {
                const std::int64_t newStock = addQuantities(stockBefore, lineInput.quantity);
                tx.products.updateStock(product->id(), newStock);
                movements.emplace_back(StockMovementFields{
                    .id = _idGenerator.newUuid(),
                    .productId = product->id(),
                    .productNameSnapshot = product->name(),
                    .reason = StockMovementReason::replenishment,
                    .deltaNormalized = lineInput.quantity,
                    .stockAfterNormalized = newStock,
                    .relatedSaleId = std::nullopt,
                    .note = std::nullopt,
                    .occurredAt = now,
                    .relatedReceptionId = receptionId,
                });
            }
        }

        // A missing or blank number is stored as none; otherwise the trimmed text is kept.
        std::optional<QString> number;
        if (input.documentNumber && !input.documentNumber->trimmed().isEmpty()) {
            number = input.documentNumber->trimmed();
        }
        Reception reception(ReceptionFields{
            .id = receptionId,
            .receivedAt = now,
            .supplier = input.supplier.trimmed(),
            .documentKind = input.documentKind,
            .documentNumber = number,
            .lines = std::move(lines),
        });
        tx.receptions.insert(reception);
        for (const StockMovement& movement : movements) {
            tx.stockMovements.insert(movement);
        }
        return reception;
    });
}
