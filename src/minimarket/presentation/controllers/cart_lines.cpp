/*
 * Prices a cart line at its product copy's current sale price.
 */
#include "minimarket/presentation/controllers/cart_lines.h"

std::int64_t CartProductLine::subtotalPesos() const {
    return calculateLineSubtotalPesos(_product.type(), _quantity, _product.salePrice().pesos);
}
