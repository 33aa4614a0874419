/*
 * Restores an archived product, giving up its code when an active product holds it. The holder is
 * looked up in the same transaction as the restore and returned, so the caller can tell which
 * product has the code.
 */
#include "minimarket/application/use_cases/restore_product.h"

RestoreProduct::RestoreProduct(std::unique_ptr<UnitOfWork> unitOfWork, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _clock(clock) {}

RestoredProduct RestoreProduct::call(const ProductId& productId) {
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const std::optional<Product> archived = tx.products.getArchivedById(productId);
        if (!archived) {
            throw ProductNotFoundForChangeException();
        }
        std::optional<Product> holder;
        if (archived->code()) {
            holder = tx.products.findActiveByCode(*archived->code());
        }
        ProductFields fields = archived->fields();
        fields.archived = false;
        fields.updatedAt = _clock.nowUtc();
        // Dropping the code keeps codes unique among active products, and lets the restore go
        // through instead of failing.
        if (holder) {
            fields.code.reset();
        }
        Product product(std::move(fields));
        tx.products.restore(product.id(), product.code(), product.updatedAt());
        return RestoredProduct{.product = std::move(product), .codeHolder = std::move(holder)};
    });
}
