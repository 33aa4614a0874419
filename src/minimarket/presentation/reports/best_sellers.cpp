#include "minimarket/presentation/reports/best_sellers.h"

#include "minimarket/domain/value_objects.h"

#include <algorithm>

void BestSellerTally::add(const Sale& sale) {
    if (sale.cancelledAt()) {
        return;
    }
    _grossPesos = addPesos(_grossPesos, sale.grossTotalPesos());
    for (const SaleLine& line : sale.lines()) {
        if (line.kind() != SaleLineKind::product || !line.productId()) {
            continue;
        }
        ProductSales& sold = _byProduct[line.productId()->value()];
        sold.productId = line.productId()->value();
        // The lines come oldest first within a period read in order; the last label is the latest name.
        sold.name = line.label();
        sold.code =
            line.productCodeSnapshot() ? std::optional(line.productCodeSnapshot()->value()) : std::nullopt;
        sold.unit = line.stockUnitSnapshot().value_or(StockUnit::unit);
        sold.quantity = addPesos(sold.quantity, line.quantityNormalized().value_or(0));
        sold.amountPesos = addPesos(sold.amountPesos, line.subtotalPesos());
    }
}

BestSellers BestSellerTally::result(const ProductList& products) const {
    BestSellers result;
    result.grossPesos = _grossPesos;
    std::unordered_map<QString, const Product*> current;
    for (const Product& product : products) {
        current.emplace(product.id().value(), &product);
    }
    for (const auto& [id, sold] : _byProduct) {
        ProductSales entry = sold;
        if (const auto found = current.find(id); found != current.end()) {
            entry.name = found->second->name();
            entry.code = found->second->code() ? std::optional(found->second->code()->value()) : std::nullopt;
        }
        entry.share =
            _grossPesos != 0 ? static_cast<double>(entry.amountPesos) / static_cast<double>(_grossPesos) : 0;
        result.byAmount.push_back(std::move(entry));
    }
    // Ties fall to the name, then the identifier, so that equal tallies always list alike.
    const auto byName = [](const ProductSales& a, const ProductSales& b) {
        const int names = QString::localeAwareCompare(a.name, b.name);
        return names != 0 ? names < 0 : a.productId < b.productId;
    };
    result.byQuantity = result.byAmount;
    std::sort(result.byAmount.begin(), result.byAmount.end(),
              [&](const ProductSales& a, const ProductSales& b) {
                  return a.amountPesos != b.amountPesos ? a.amountPesos > b.amountPesos : byName(a, b);
              });
    std::sort(result.byQuantity.begin(), result.byQuantity.end(),
              [&](const ProductSales& a, const ProductSales& b) {
                  if (a.unit != b.unit) {
                      return a.unit == StockUnit::unit;
                  }
                  return a.quantity != b.quantity ? a.quantity > b.quantity : byName(a, b);
              });
    for (const Product& product : products) {
        if (!product.archived() && product.stockOnHand().value_or(0) > 0 &&
            !_byProduct.contains(product.id().value())) {
            result.unsold.push_back(product);
        }
    }
    std::stable_sort(result.unsold.begin(), result.unsold.end(), [](const Product& a, const Product& b) {
        return QString::localeAwareCompare(a.name(), b.name()) < 0;
    });
    return result;
}
