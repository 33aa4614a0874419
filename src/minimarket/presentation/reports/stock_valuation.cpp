/*
 * Values the stock on hand in one pass over the products, and works out a single product's margin
 * from its net price.
 */
#include "minimarket/presentation/reports/stock_valuation.h"

#include "minimarket/presentation/reports/sales_report.h"

StockValuation stockValuation(const ProductList& products) {
    StockValuation valuation;
    for (const Product& product : products) {
        // An unknown stock counts as 0, so the test below leaves the product out.
        const std::int64_t stock = product.stockOnHand().value_or(0);
        if (!product.stockTracking() || stock <= 0) {
            continue;
        }
        valuation.atSalePricePesos =
            addPesos(valuation.atSalePricePesos,
                     calculateLineSubtotalPesos(product.type(), stock, product.salePrice().pesos));
        if (product.costPesos()) {
            valuation.atCostPesos =
                addPesos(valuation.atCostPesos,
                         calculateLineSubtotalPesos(product.type(), stock, *product.costPesos()));
        } else {
            ++valuation.productsWithoutCost;
        }
    }
    return valuation;
}

std::optional<double> productMargin(const Product& product) {
    const std::int64_t net = netOfGross(product.salePrice().pesos);
    // A net of zero would divide by zero. Price 1190 and cost 700 give net 1000 and margin 0.3; a
    // cost above the net gives a negative one.
    if (!product.costPesos() || net <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(net - *product.costPesos()) / static_cast<double>(net);
}
