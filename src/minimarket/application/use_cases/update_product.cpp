#include "minimarket/application/use_cases/update_product.h"

UpdateProduct::UpdateProduct(std::unique_ptr<UnitOfWork> unitOfWork, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _clock(clock) {}

Product UpdateProduct::call(const UpdateProductInput& input) {
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        const std::optional<Product> stored = tx.products.getActiveById(input.productId);
        if (!stored) {
            throw ProductNotFoundForChangeException();
        }
        std::optional<ProductCode> code;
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
        ProductFields fields = stored->fields();
        fields.name = input.name.trimmed();
        fields.code = std::move(code);
        fields.salePrice = Money{input.salePricePesos};
        fields.stockThreshold = stored->stockTracking() ? input.stockThreshold : std::nullopt;
        fields.costPesos = input.costPesos;
        fields.updatedAt = _clock.nowUtc();
        Product product(std::move(fields));
        tx.products.updateDetails(product);
        tx.categories.unassignAllFromProduct(product.id());
        if (!input.categoryIds.empty()) {
            tx.categories.assignToProduct(input.categoryIds, product.id());
        }
        return product;
    });
}
