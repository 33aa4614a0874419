#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/errors.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The typed failures of the use cases. Most carry no text of their own and are known by their class name.
// Those about one product also carry the product as the use case read it, for the screens to name it.

// A typed failure about one product, which it carries as the use case read it.
class ProductError : public TypedError {
public:
    const Product& product() const { return _product; }

protected:
    ProductError(std::string name, Product product)
        : TypedError(std::move(name))
        , _product(std::move(product)) {}

private:
    Product _product;
};

class EmptySaleException : public TypedError {
public:
    EmptySaleException()
        : TypedError("EmptySaleException") {}
};

class InvalidSaleLineException : public TypedError {
public:
    InvalidSaleLineException()
        : TypedError("InvalidSaleLineException") {}
};

class ProductNotFoundException : public TypedError {
public:
    ProductNotFoundException()
        : TypedError("ProductNotFoundException") {}
};

// The product, as read inside the sale, has less stock than its line asks for.
class InsufficientStockException : public ProductError {
public:
    explicit InsufficientStockException(Product product)
        : ProductError("InsufficientStockException", std::move(product)) {}
};

class InsufficientCashReceivedException : public TypedError {
public:
    InsufficientCashReceivedException()
        : TypedError("InsufficientCashReceivedException") {}
};

// The cart was charged at a total that the stored prices no longer give; carries the total they give.
class ChargedTotalChangedException : public TypedError {
public:
    explicit ChargedTotalChangedException(std::int64_t storedTotalPesos)
        : TypedError("ChargedTotalChangedException")
        , _storedTotalPesos(storedTotalPesos) {}

    std::int64_t storedTotalPesos() const { return _storedTotalPesos; }

private:
    std::int64_t _storedTotalPesos;
};

class InvalidPaymentException : public TypedError {
public:
    InvalidPaymentException()
        : TypedError("InvalidPaymentException") {}
};

class SaleNotFoundException : public TypedError {
public:
    SaleNotFoundException()
        : TypedError("SaleNotFoundException") {}
};

class SaleAlreadyCancelledException : public TypedError {
public:
    SaleAlreadyCancelledException()
        : TypedError("SaleAlreadyCancelledException") {}
};

// An active product already has the code (trimmed, compared case-sensitively).
class DuplicateProductCodeException : public TypedError {
public:
    explicit DuplicateProductCodeException(const QString& code)
        : TypedError("Product code already exists: " + code.toStdString())
        , _code(code) {}
    const QString& code() const { return _code; }

private:
    QString _code;
};

// A manual adjustment that cannot be made; the message says why.
class InvalidStockAdjustmentException : public TypedError {
public:
    static constexpr const char* zeroDelta = "Adjustment delta cannot be zero";
    static constexpr const char* reservedReason =
        "Manual adjustments cannot use sale or cancellation reasons";
    static constexpr const char* untrackedProduct = "Product does not track stock";

    explicit InvalidStockAdjustmentException(const std::string& message,
                                             std::optional<Product> product = std::nullopt)
        : TypedError(message)
        , _product(std::move(product)) {}
    // The product, when the adjustment was refused because of what it is.
    const std::optional<Product>& product() const { return _product; }

private:
    std::optional<Product> _product;
};

class ProductNotFoundForAdjustmentException : public TypedError {
public:
    ProductNotFoundForAdjustmentException()
        : TypedError("ProductNotFoundForAdjustmentException") {}
};

// No active product has the identifier of a product to change or archive.
class ProductNotFoundForChangeException : public TypedError {
public:
    ProductNotFoundForChangeException()
        : TypedError("ProductNotFoundForChangeException") {}
};

// Stock tracking cannot be turned on without the stock counted, nor off while stock is left; the
// message says which.
class StockTrackingChangeException : public ProductError {
public:
    static constexpr const char* countMissing = "Stock tracking needs the stock counted now";
    static constexpr const char* stockLeft = "Stock tracking can be turned off only at zero stock";

    StockTrackingChangeException(const char* message, Product product)
        : ProductError(message, std::move(product)) {}
};

// The change would take the product's stock, as read inside the adjustment, below zero.
class AdjustmentWouldMakeStockNegativeException : public ProductError {
public:
    explicit AdjustmentWouldMakeStockNegativeException(Product product)
        : ProductError("AdjustmentWouldMakeStockNegativeException", std::move(product)) {}
};

// Another category already has the name, compared without regard to case and accents.
class DuplicateCategoryNameException : public TypedError {
public:
    explicit DuplicateCategoryNameException(QString existing)
        : TypedError("DuplicateCategoryNameException")
        , _existing(std::move(existing)) {}
    // The other category's name, as stored.
    const QString& existing() const { return _existing; }

private:
    QString _existing;
};

// Products are in the category, so it cannot be removed.
class CategoryInUseException : public TypedError {
public:
    explicit CategoryInUseException(std::int64_t products)
        : TypedError("CategoryInUseException")
        , _products(products) {}
    std::int64_t products() const { return _products; }

private:
    std::int64_t _products;
};

class CategoryNotFoundException : public TypedError {
public:
    CategoryNotFoundException()
        : TypedError("CategoryNotFoundException") {}
};

// A reception without lines.
class EmptyReceptionException : public TypedError {
public:
    EmptyReceptionException()
        : TypedError("EmptyReceptionException") {}
};

// A reception line whose quantity is 0 or less, or whose cost is missing, given twice or negative.
class InvalidReceptionLineException : public TypedError {
public:
    InvalidReceptionLineException()
        : TypedError("InvalidReceptionLineException") {}
};

// No active product has the identifier of a reception line.
class ProductNotFoundForReceptionException : public TypedError {
public:
    ProductNotFoundForReceptionException()
        : TypedError("ProductNotFoundForReceptionException") {}
};
