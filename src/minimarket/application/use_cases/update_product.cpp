/*
 * Edits a stored product inside one unit of work. The product is read first, the request is
 * checked against it, and a new Product is built from a copy of its fields. The refusals and the
 * Product invariants therefore come before the first write. The writes then run in the order
 * tracking, details, opening movement, categories, and the caller gets the Product built here, not
 * a fresh read.
 */
#include "minimarket/application/use_cases/update_product.h"

UpdateProduct::UpdateProduct(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

Product UpdateProduct::call(const UpdateProductInput& input) {
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const std::optional<Product> stored = tx.products.getActiveById(input.productId);
        if (!stored) {
            throw ProductNotFoundForChangeException();
        }
        std::optional<ProductCode> code;
        // Leaving the optional empty removes a code the product had, because fields.code is
        // overwritten with it below.
        if (input.code && !input.code->trimmed().isEmpty()) {
            code.emplace(*input.code);
        }
        // The product keeping its own code is no duplicate.
        if (code) {
            const std::optional<Product> holder = tx.products.findActiveByCode(*code);
            if (holder && holder->id() != stored->id()) {
                throw DuplicateProductCodeException(code->value());
            }
        }
        // An absent choice falls back to the stored flag, so neither of the two switch checks
        // below can fire.
        const bool tracking = input.stockTracking.value_or(stored->stockTracking());
        // The later dereferences of countedStock rely on this check: when tracking is being turned
        // on, the value is present and 0 or more.
        if (tracking && !stored->stockTracking() && (!input.countedStock || *input.countedStock < 0)) {
            throw StockTrackingChangeException(StockTrackingChangeException::countMissing, *stored);
        }
        if (!tracking && stored->stockTracking() && stored->stockOnHand().value_or(0) != 0) {
            throw StockTrackingChangeException(StockTrackingChangeException::stockLeft, *stored);
        }
        ProductFields fields = stored->fields();
        fields.name = input.name.trimmed();
        fields.code = std::move(code);
        fields.salePrice = Money{input.salePricePesos};
        // Product rejects a threshold without tracking, so one sent for an untracked product is
        // dropped here instead of failing the edit.
        fields.stockThreshold = tracking ? input.stockThreshold : std::nullopt;
        fields.costPesos = input.costPesos;
        fields.updatedAt = _clock.nowUtc();
        if (tracking != stored->stockTracking()) {
            fields.stockTracking = tracking;
            // The stock must change along with the flag, since Product wants it present when
            // tracked and absent otherwise.
            fields.stockOnHand = tracking ? input.countedStock : std::nullopt;
        }
        Product product(std::move(fields));
        if (tracking != stored->stockTracking()) {
            // Tracking first: the threshold that updateDetails stores needs a tracked product.
            tx.products.updateStockTracking(product);
        }
        tx.products.updateDetails(product);
        // A count of 0 moves no stock, so it leaves no movement (a movement of 0 is none).
        if (tracking && !stored->stockTracking() && *input.countedStock != 0) {
            // Counting starts from no recorded stock, so the change and the result are equal: a
            // count of 12 is stored as +12 leaving 12.
            const std::int64_t counted = *input.countedStock;
            tx.stockMovements.insert(StockMovement({
                .id = _idGenerator.newUuid(),
                .productId = product.id(),
                .productNameSnapshot = product.name(),
                .reason = StockMovementReason::correction,
                .deltaNormalized = counted,
                .stockAfterNormalized = counted,
                .relatedSaleId = std::nullopt,
                .note = QStringLiteral("Inicio del control de stock"),
                .occurredAt = product.updatedAt(),
            }));
        }
        // Old assignments go first, so an empty list leaves the product without categories.
        tx.categories.unassignAllFromProduct(product.id());
        if (!input.categoryIds.empty()) {
            tx.categories.assignToProduct(input.categoryIds, product.id());
        }
        return product;
    });
}
