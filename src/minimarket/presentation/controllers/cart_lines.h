#pragma once

#include "minimarket/domain/entities.h"

#include <QString>
#include <cstdint>

class MinimarketSalesController;

// One product in the cart: the product as the catalogue has it now (the line follows a change of its price
// or name, so that the price shown is the price charged), and the quantity (units, or grams for a weighed
// product). A line is known by its identity, not by its contents.
class CartProductLine {
public:
    CartProductLine(Product product, std::int64_t quantity)
        : _product(std::move(product))
        , _quantity(quantity) {}

    const Product& product() const { return _product; }
    std::int64_t quantity() const { return _quantity; }
    // Archived since it was added: it can no longer be sold and must be taken out before charging.
    bool isArchived() const { return _archived; }
    std::int64_t subtotalPesos() const;

private:
    friend class MinimarketSalesController; // merges, changes the quantity, follows the catalogue

    Product _product;
    std::int64_t _quantity;
    bool _archived = false;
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
