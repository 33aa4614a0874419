/*
 * Builds a product from the typed input and inserts it, with its category links, in one unit of
 * work. The code is checked against the active products before anything is written, and the
 * product returned is the one handed to the insert.
 */
#include "minimarket/application/use_cases/create_product.h"

CreateProduct::CreateProduct(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

Product CreateProduct::call(const CreateProductInput& input) {
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        std::optional<ProductCode> code;
        // Blankness is judged on a trimmed copy, while ProductCode receives the text as typed.
        if (input.code && !input.code->trimmed().isEmpty()) {
            code.emplace(*input.code);
        }
        // The unique index would refuse it too; checking first gives the caller a failure of its own.
        if (code && tx.products.findActiveByCode(*code)) {
            throw DuplicateProductCodeException(code->value());
        }
        // Read once, so createdAt and updatedAt are equal on a new product.
        const Instant now = _clock.nowUtc();
        ProductId id(_idGenerator.newUuid());
        // Without stock tracking the typed quantities are dropped, not refused.
        const std::optional<std::int64_t> stockOnHand =
            input.stockTracking ? input.initialStock : std::optional<std::int64_t>();
        const std::optional<std::int64_t> stockThreshold =
            input.stockTracking ? input.stockThreshold : std::optional<std::int64_t>();
        // A weighed product keeps its stock in grams although its price is per kilogram: an
        // initialStock of 1500 is 1.5 kg. With tracking off, the same 1500 is stored as no stock
        // at all.
        Product product(ProductFields{
            .id = std::move(id),
            .name = input.name.trimmed(),
            .code = std::move(code),
            .type = input.productType,
            .stockUnit = input.productType == ProductType::weighed ? StockUnit::gram : StockUnit::unit,
            .salePrice = Money{input.salePricePesos},
            .stockTracking = input.stockTracking,
            .stockOnHand = stockOnHand,
            .stockThreshold = stockThreshold,
            .archived = false,
            .createdAt = now,
            .updatedAt = now,
            .costPesos = input.costPesos,
        });
        tx.products.insert(product);
        // Linked after the insert, because the links refer to the product's row.
        if (!input.categoryIds.empty()) {
            tx.categories.assignToProduct(input.categoryIds, product.id());
        }
        return product;
    });
}
