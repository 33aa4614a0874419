#pragma once

#include "minimarket/domain/errors.h"

#include <QString>
#include <string>

// The typed failures of the use cases. Most carry no text of their own and are known by their class name.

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

class InsufficientStockException : public TypedError {
public:
    InsufficientStockException()
        : TypedError("InsufficientStockException") {}
};

class InsufficientCashReceivedException : public TypedError {
public:
    InsufficientCashReceivedException()
        : TypedError("InsufficientCashReceivedException") {}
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

    explicit InvalidStockAdjustmentException(const std::string& message)
        : TypedError(message) {}
};

class ProductNotFoundForAdjustmentException : public TypedError {
public:
    ProductNotFoundForAdjustmentException()
        : TypedError("ProductNotFoundForAdjustmentException") {}
};

class AdjustmentWouldMakeStockNegativeException : public TypedError {
public:
    AdjustmentWouldMakeStockNegativeException()
        : TypedError("AdjustmentWouldMakeStockNegativeException") {}
};
