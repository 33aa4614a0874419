#pragma once

#include "minimarket/domain/entities.h"

#include <QString>
#include <cstdint>

class MinimarketSalesController;

// One product in the cart: the product as it stood when it was added, and the quantity (units, or grams
// for a weighed product). A line is known by its identity, not by its contents.
class CartProductLine {
public:
    CartProductLine(Product product, std::int64_t quantity)
        : _product(std::move(product))
        , _quantity(quantity) {}

    const Product& product() const { return _product; }
    std::int64_t quantity() const { return _quantity; }
    // Priced with the copy's price, so the display stays as added even if the catalogue changes.
    std::int64_t subtotalPesos() const;

private:
    friend class MinimarketSalesController; // merges a repeated standard product, changes the quantity

    Product _product;
    std::int64_t _quantity;
};

// One free-amount line.
class CartCustomLine {
public:
    CartCustomLine(QString label, std::int64_t amountPesos)
        : _label(std::move(label))
        , _amountPesos(amountPesos) {}

    const QString& label() const { return _label; }
    std::int64_t amountPesos() const { return _amountPesos; }

private:
    QString _label;
    std::int64_t _amountPesos;
};
