/*
 * Builds the sale, product, stock and category records and refuses invalid ones by throwing
 * InvalidArgument from check. Records normally receive a whole field struct and are checked after
 * it is moved in, while SaleLine has two factories that check first and then fill an empty line.
 * pricedProductLine joins the two sides, turning a Product and a quantity into a priced line. Sale
 * hands its checks to checkSale, which needs only a summary and so also works without a Sale.
 */
#include "minimarket/domain/entities.h"

#include "minimarket/domain/errors.h"

namespace {

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

void check(bool ok, const char* message) {
    if (!ok) {
        throw InvalidArgument(message);
    }
}

} // namespace

Product::Product(ProductFields fields)
    : _f(std::move(fields)) {
    check(!isBlank(_f.name), "Product name is required");
    // Together with the next check, this makes stock on hand present exactly when the product
    // tracks stock.
    check(!(_f.stockTracking && !_f.stockOnHand), "Stock-tracked products need stock on hand");
    check(!(!_f.stockTracking && _f.stockOnHand),
          "Products without stock tracking cannot have stock on hand");
    check(!(!_f.stockTracking && _f.stockThreshold),
          "Products without stock tracking cannot have a threshold");
    // An absent threshold passes, and so does 0; the value is read only once it is known to be
    // present.
    check(!(_f.stockThreshold && *_f.stockThreshold < 0), "Stock threshold cannot be negative");
    check(!(_f.costPesos && *_f.costPesos < 0), "Product cost cannot be negative");
}

// A price or subtotal of 0 is accepted, but a quantity of 0 is not. The subtotal is taken as given
// and not compared with price and quantity; pricedProductLine is where it is derived.
SaleLine SaleLine::product(ProductSaleLineFields fields) {
    check(fields.quantityNormalized > 0, "Product line quantity must be positive");
    check(fields.unitPricePesos >= 0, "Unit price cannot be negative");
    check(fields.subtotalPesos >= 0, "Subtotal cannot be negative");
    check(!isBlank(fields.label), "Product line label is required");
    check(!(fields.unitCostPesos && *fields.unitCostPesos < 0), "Unit cost cannot be negative");

    SaleLine line;
    line._id = std::move(fields.id);
    line._kind = SaleLineKind::product;
    line._productId = std::move(fields.productId);
    line._label = std::move(fields.label);
    line._productCodeSnapshot = std::move(fields.productCodeSnapshot);
    line._productTypeSnapshot = fields.productTypeSnapshot;
    line._stockUnitSnapshot = fields.stockUnitSnapshot;
    line._quantityNormalized = fields.quantityNormalized;
    line._unitPricePesos = fields.unitPricePesos;
    line._subtotalPesos = fields.subtotalPesos;
    line._unitCostPesos = fields.unitCostPesos;
    return line;
}

// Lines made by custom have none of these three values, so they give no cost. A unit cost of 0
// counts as known and is still calculated.
std::optional<std::int64_t> SaleLine::costPesos() const {
    if (!_unitCostPesos || !_quantityNormalized || !_productTypeSnapshot) {
        return std::nullopt;
    }
    return calculateLineSubtotalPesos(*_productTypeSnapshot, *_quantityNormalized, *_unitCostPesos);
}

// The amount is kept as the subtotal, while product, quantity and unit price stay absent. Unlike a
// product line's subtotal, it cannot be 0.
SaleLine SaleLine::custom(QString id, QString label, std::int64_t amountPesos) {
    check(!isBlank(label), "Custom sale line label is required");
    check(amountPesos > 0, "Custom sale line amount must be positive");

    SaleLine line;
    line._id = std::move(id);
    line._kind = SaleLineKind::custom;
    line._label = std::move(label);
    line._subtotalPesos = amountPesos;
    return line;
}

SaleLine pricedProductLine(QString id, const Product& product, std::int64_t quantity) {
    // Read once and used for both the subtotal and the stored unit price, so the two agree.
    const std::int64_t unitPrice = product.salePrice().pesos;
    const std::int64_t subtotal = calculateLineSubtotalPesos(product.type(), quantity, unitPrice);
    return SaleLine::product({
        .id = std::move(id),
        .productId = product.id(),
        .label = product.name(),
        .productCodeSnapshot = product.code(),
        .productTypeSnapshot = product.type(),
        .stockUnitSnapshot = product.stockUnit(),
        .quantityNormalized = quantity,
        .unitPricePesos = unitPrice,
        .subtotalPesos = subtotal,
        .unitCostPesos = product.costPesos(),
    });
}

void checkSale(const SaleChecked& sale) {
    const bool cash = sale.paymentMethod == PaymentMethod::cash;
    check(sale.grossTotalPesos >= 0, "Sale total cannot be negative");
    check(sale.lineCount > 0, "Sale requires at least one line");
    // This pair makes a cash total present exactly for cash sales; the next pair does the same for
    // the stock mode and cancelled sales. A card sale carrying a cash total is refused.
    check(!(cash && !sale.hasCashTotal), "Cash sales require a cash total");
    check(!(!cash && sale.hasCashTotal), "Non-cash sales cannot have a cash total");
    check(!(sale.cancelled && !sale.hasStockMode), "Cancelled sales require a stock mode");
    check(!(!sale.cancelled && sale.hasStockMode), "Non-cancelled sales cannot have a stock mode");
}

Sale::Sale(SaleFields fields)
    : _f(std::move(fields)) {
    // Reads _f because fields has already been moved from.
    checkSale({
        .grossTotalPesos = _f.grossTotalPesos,
        .lineCount = _f.lines.size(),
        .paymentMethod = _f.paymentMethod,
        .hasCashTotal = _f.cashTotalPesos.has_value(),
        .cancelled = _f.cancelledAt.has_value(),
        .hasStockMode = _f.cancellationStockMode.has_value(),
    });
}

StockMovement::StockMovement(StockMovementFields fields)
    : _f(std::move(fields)) {
    // Either sign passes; only 0 is refused, so a caller must skip the movement when nothing
    // changes.
    check(_f.deltaNormalized != 0, "Stock movement delta cannot be zero");
    check(!isBlank(_f.productNameSnapshot), "Stock movement product snapshot is required");
}

Category::Category(QString id, QString name)
    : _id(std::move(id))
    , _name(std::move(name)) {
    // The blank test trims a copy, so the name is kept with its outer spaces.
    check(!isBlank(_name), "Category name is required");
}
