/*
 * Archives one product, with lookup and write in a single transaction.
 */
#include "minimarket/application/use_cases/archive_product.h"

ArchiveProduct::ArchiveProduct(std::unique_ptr<UnitOfWork> unitOfWork, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _clock(clock) {}

void ArchiveProduct::call(const ProductId& productId) {
    _unitOfWork->run([&](MinimarketTransaction& tx) {
        // Looked up first, so an unknown or already archived product raises this exception rather
        // than the repository's StateError.
        if (!tx.products.getActiveById(productId)) {
            throw ProductNotFoundForChangeException();
        }
        tx.products.archive(productId, _clock.nowUtc());
    });
}
