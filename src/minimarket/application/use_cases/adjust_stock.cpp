/*
 * Applies a signed change to a product's stock and records it as a movement. Checks that need only
 * the input come first; those on the product run inside the transaction, on the same reading from
 * which the new stock is computed. The stock update and the movement are written together, so a
 * failure in either leaves neither.
 */
#include "minimarket/application/use_cases/adjust_stock.h"

AdjustStock::AdjustStock(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

StockMovement AdjustStock::call(const AdjustStockInput& input) {
    if (input.delta == 0) {
        throw InvalidStockAdjustmentException(InvalidStockAdjustmentException::zeroDelta);
    }
    // Sale and cancellation movements belong to the selling use cases.
    if (input.reason == StockMovementReason::sale || input.reason == StockMovementReason::saleCancellation) {
        throw InvalidStockAdjustmentException(InvalidStockAdjustmentException::reservedReason);
    }
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const std::optional<Product> product = tx.products.getActiveById(input.productId);
        if (!product) {
            throw ProductNotFoundForAdjustmentException();
        }
        if (!product->stockTracking()) {
            throw InvalidStockAdjustmentException(InvalidStockAdjustmentException::untrackedProduct,
                                                  *product);
        }
        // A stock already below zero can only be raised to 0 or above in one step.
        const std::int64_t newStock = addQuantities(product->stockOnHand().value_or(0), input.delta);
        // With a stock of -5, a change of +3 gives -2 and is refused, while +5 gives 0 and passes.
        // A product without a stored stock counts from 0.
        if (newStock < 0) {
            throw AdjustmentWouldMakeStockNegativeException(*product);
        }
        tx.products.updateStock(product->id(), newStock);
        QString id = _idGenerator.newUuid();
        // A note of nothing but spaces is stored as no note.
        const QString trimmedNote = input.note.trimmed();
        StockMovement movement({
            .id = std::move(id),
            .productId = product->id(),
            .productNameSnapshot = product->name(),
            .reason = input.reason,
            .deltaNormalized = input.delta,
            .stockAfterNormalized = newStock,
            .relatedSaleId = std::nullopt,
            .note = trimmedNote.isEmpty() ? std::nullopt : std::optional<QString>(trimmedNote),
            .occurredAt = _clock.nowUtc(),
        });
        // Holds the resulting stock beside the change: 10 with -4 records -4 and 6.
        tx.stockMovements.insert(movement);
        return movement;
    });
}
