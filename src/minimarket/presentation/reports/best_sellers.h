#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/product_list.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// What one product sold in a period: its lines summed.
struct ProductSales {
    QString productId;
    QString name; // the product's name now, or the name on its last line when it is gone
    std::optional<QString> code;
    StockUnit unit = StockUnit::unit;
    std::int64_t quantity = 0; // units, or grams
    std::int64_t amountPesos = 0;
    // The product's part of the period's gross sales (0..1); free-amount lines count in the whole.
    double share = 0;
};

struct BestSellers {
    std::int64_t grossPesos = 0;          // every line of the counted sales, free-amount ones included
    std::vector<ProductSales> byAmount;   // most pesos first, then by name
    std::vector<ProductSales> byQuantity; // products sold by the unit first, then by the kilogram; most first
    // Products with stock on hand that sold nothing in the period, by name ("Sin ventas").
    std::vector<Product> unsold;
};

// Adds up the lines of a period's sales, one sale at a time, so that a long period is read in steps.
class BestSellerTally {
public:
    // A cancelled sale adds nothing.
    void add(const Sale& sale);
    // The tally against the catalogue as it is now (for current names and for what did not sell).
    BestSellers result(const ProductList& products) const;

private:
    std::unordered_map<QString, ProductSales> _byProduct;
    std::int64_t _grossPesos = 0;
};
