#include "minimarket/application/use_cases/cancel_sale.h"

CancelSale::CancelSale(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

// The till: a cancellation counts in the session open when it is made, whichever session the sale was
// charged in; a cash sale gives its cash back from that drawer, a movement listed with the session.
void CancelSale::recordInOpenCashSession(MinimarketTransaction& tx, const Sale& cancelled, Instant now) {
    const std::optional<CashSession> session = tx.cashSessions.findOpen();
    if (!session) {
        return;
    }
    tx.cashSessions.addToTotals(session->id(), totalsOfCancellation(cancelled));
    if (cancelled.paymentMethod() == PaymentMethod::cash) {
        tx.cashSessions.insertMovement(CashMovement({
            .id = _idGenerator.newUuid(),
            .sessionId = session->id(),
            .kind = CashMovementKind::saleCancellation,
            .amountPesos = cancelled.cashTotalPesos().value_or(0),
            .reason = std::nullopt,
            .relatedSaleId = cancelled.id(),
            .occurredAt = now,
            .relatedSaleOccurredAt = cancelled.occurredAt(),
        }));
    }
}

Sale CancelSale::call(const CancelSaleInput& input) {
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const std::optional<Sale> stored = tx.sales.getById(input.saleId);
        if (!stored) {
            throw SaleNotFoundException();
        }
        if (stored->cancelledAt()) {
            throw SaleAlreadyCancelledException();
        }
        const Instant now = _clock.nowUtc();
        SaleFields fields = stored->fields();
        fields.cancelledAt = now;
        fields.cancellationStockMode = input.stockMode;
        Sale cancelled(std::move(fields));
        tx.sales.updateSale(cancelled);
        recordInOpenCashSession(tx, cancelled, now);
        if (input.stockMode == CancellationStockMode::kept) {
            return cancelled;
        }

        for (const SaleLine& line : cancelled.lines()) {
            if (line.kind() == SaleLineKind::custom || !line.productId()) {
                continue;
            }
            // Read again for every line, so that a product on two lines is restored twice in turn.
            const std::optional<Product> product = tx.products.getActiveById(*line.productId());
            if (!product || !product->stockTracking()) {
                continue; // archived or no longer tracked: nothing to give back
            }
            const std::int64_t quantity = line.quantityNormalized().value_or(0);
            // Added on top of the present stock, so changes made since the sale are kept.
            const std::int64_t newStock = addQuantities(product->stockOnHand().value_or(0), quantity);
            tx.products.updateStock(product->id(), newStock);
            tx.stockMovements.insert(StockMovement({
                .id = _idGenerator.newUuid(),
                .productId = product->id(),
                .productNameSnapshot = product->name(),
                .reason = StockMovementReason::saleCancellation,
                .deltaNormalized = quantity,
                .stockAfterNormalized = newStock,
                .relatedSaleId = cancelled.id(),
                .note = std::nullopt,
                .occurredAt = now,
            }));
        }
        return cancelled;
    });
}
