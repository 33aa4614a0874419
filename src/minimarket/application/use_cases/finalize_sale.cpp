/*
 * Works through a sale in one transaction: product lines are priced and their stock lowered,
 * custom lines are added, the total is rounded for cash and compared with the shown one, and then
 * the sale is stored. Session totals and stock movements follow the sale row. Several checks come
 * after stock updates have already been issued, so the code relies on the transaction to undo
 * those when a later check throws.
 */
#include "minimarket/application/use_cases/finalize_sale.h"

FinalizeSale::FinalizeSale(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

Sale FinalizeSale::call(const FinalizeSaleInput& input, std::optional<std::int64_t> shownTotalPesos) {
    if (input.productLines.empty() && input.customLines.empty()) {
        throw EmptySaleException();
    }
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        // Made before the lines are handled, since the stock movements built in the loop already
        // carry it.
        const SaleId saleId(_idGenerator.newUuid());
        const Instant now = _clock.nowUtc();
        std::vector<SaleLine> lines;
        lines.reserve(input.productLines.size() + input.customLines.size());
        // Movements refer to the sale, so they wait until the sale row exists.
        std::vector<StockMovement> movements;

        for (const ProductSaleLineInput& lineInput : input.productLines) {
            if (lineInput.quantity <= 0) {
                throw InvalidSaleLineException();
            }
            // Read again for every line: a product on several lines sees the stock the earlier ones left.
            const std::optional<Product> product = tx.products.getActiveById(lineInput.productId);
            if (!product) {
                throw ProductNotFoundException();
            }
            // Priced from the stored product, not from the price the cart showed when it was added.
            lines.push_back(pricedProductLine(_idGenerator.newUuid(), *product, lineInput.quantity));

            if (product->stockTracking()) {
                // A tracked product with no stock figure counts as zero, so selling it is refused.
                // Selling down to exactly zero is allowed. With 5 in stock and two lines of 3, the
                // first line leaves 2 and the second gives -1, which throws.
                const std::int64_t newStock =
                    subtractQuantities(product->stockOnHand().value_or(0), lineInput.quantity);
                if (newStock < 0) {
                    throw InsufficientStockException(*product);
                }
                tx.products.updateStock(product->id(), newStock);
                // The delta is negative for goods going out, and the stock after it is this line's
                // own result: selling 3 of 5 records -3 and 2.
                movements.emplace_back(StockMovementFields{
                    .id = _idGenerator.newUuid(),
                    .productId = product->id(),
                    .productNameSnapshot = product->name(),
                    .reason = StockMovementReason::sale,
                    .deltaNormalized = -lineInput.quantity,
                    .stockAfterNormalized = newStock,
                    .relatedSaleId = saleId,
                    .note = std::nullopt,
                    .occurredAt = now,
                });
            }
        }

        for (const CustomSaleLineInput& lineInput : input.customLines) {
            lines.push_back(
                SaleLine::custom(_idGenerator.newUuid(), lineInput.label.trimmed(), lineInput.amountPesos));
        }

        // Summed from the line subtotals, product and custom alike, and kept unrounded in the sale
        // even when cash is charged.
        std::int64_t grossTotal = 0;
        for (const SaleLine& line : lines) {
            grossTotal = addPesos(grossTotal, line.subtotalPesos());
        }
        std::optional<std::int64_t> cashTotal;
        std::int64_t roundingDelta = 0;
        if (input.paymentMethod == PaymentMethod::cash) {
            cashTotal = cashRoundedTotal(grossTotal);
            // The received amount is optional for cash; when given, it is compared with the
            // rounded total, so paying exactly that is enough.
            if (input.cashReceivedPesos && *input.cashReceivedPesos < *cashTotal) {
                throw InsufficientCashReceivedException();
            }
            // Signed as cash total minus gross total: if 1994 were rounded to 1990, the delta
            // would be -4, and adding it to the gross total gives the cash collected.
            roundingDelta = subtractPesos(*cashTotal, grossTotal);
        } else if (input.cashReceivedPesos) {
            // Other payment methods leave cashTotal empty and the delta at zero, and a received
            // cash amount is refused with them.
            throw InvalidPaymentException();
        }
        const std::int64_t chargedTotal = cashTotal.value_or(grossTotal);
        // Compares what the customer pays, so for cash a changed price that still rounds to the
        // shown total passes. Without a shown total there is no comparison.
        if (shownTotalPesos && *shownTotalPesos != chargedTotal) {
            throw ChargedTotalChangedException(chargedTotal);
        }

        // The till: the sale belongs to the session open as it is stored, whose totals take it in the
        // same transaction.
        const std::optional<CashSession> cashSession = tx.cashSessions.findOpen();

        Sale sale(SaleFields{
            .id = saleId,
            .occurredAt = now,
            .paymentMethod = input.paymentMethod,
            .grossTotalPesos = grossTotal,
            .cashTotalPesos = cashTotal,
            .cashRoundingDeltaPesos = roundingDelta,
            .cashReceivedPesos = input.cashReceivedPesos,
            .cancelledAt = std::nullopt,
            .cancellationStockMode = std::nullopt,
            .lines = std::move(lines),
            .cashSessionId = cashSession ? std::optional(cashSession->id()) : std::nullopt,
        });
        // Numbered inside this transaction, so that a sale that fails takes no number.
        Sale stored = tx.sales.insertSale(sale);
        // The totals come from the sale as the insert returned it, which is also what the caller
        // gets.
        if (cashSession) {
            tx.cashSessions.addToTotals(cashSession->id(), totalsOfSale(stored));
        }
        for (const StockMovement& movement : movements) {
            tx.stockMovements.insert(movement);
        }
        return stored;
    });
}
