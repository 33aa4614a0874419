#pragma once

#include "minimarket/domain/product_list.h"

#include <cstdint>
#include <optional>

// What the goods on hand are worth: the stock of every tracked product with stock above zero, at its net
// cost and at its sale price (weighed products by the gram at the price per kilogram). Products without
// a cost are left out of the value at cost and counted.
struct StockValuation {
    std::int64_t atCostPesos = 0;
    std::int64_t atSalePricePesos = 0;
    std::int64_t productsWithoutCost = 0;
};

StockValuation stockValuation(const ProductList& products);

// The margin of a product at its current price and cost: what is left of the price without IVA once the
// cost is paid, over that price. None without a cost or with a price of nothing.
std::optional<double> productMargin(const Product& product);
