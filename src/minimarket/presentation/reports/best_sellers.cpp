#include "minimarket/presentation/reports/best_sellers.h"

#include "minimarket/domain/value_objects.h"

#include <QCollator>
#include <algorithm>
#include <utility>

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

namespace {

// Ties fall to the name, then the identifier, so that equal tallies always list alike. Compared without
// collation: a tie only needs a fixed order, and collating thousands of names costs more than the tally.
bool byName(const ProductSales& a, const ProductSales& b) {
    const int names = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return names != 0 ? names < 0 : a.productId < b.productId;
}

} // namespace

BestSellers BestSellerTally::result(const ProductList& products) const {
    BestSellers result;
    result.grossPesos = _grossPesos;
    std::unordered_map<QString, const Product*> current;
    current.reserve(products.size());
    for (const Product& product : products) {
        current.emplace(product.id().value(), &product);
    }
    result.byAmount.reserve(_byProduct.size());
    for (const auto& [id, sold] : _byProduct) {
        ProductSales& entry = result.byAmount.emplace_back(sold);
        if (const auto found = current.find(id); found != current.end()) {
            entry.name = found->second->name();
            entry.code = found->second->code() ? std::optional(found->second->code()->value()) : std::nullopt;
        }
        entry.share =
            _grossPesos != 0 ? static_cast<double>(entry.amountPesos) / static_cast<double>(_grossPesos) : 0;
    }
    result.byQuantity = result.byAmount;
    std::sort(result.byAmount.begin(), result.byAmount.end(),
              [](const ProductSales& a, const ProductSales& b) {
                  return a.amountPesos != b.amountPesos ? a.amountPesos > b.amountPesos : byName(a, b);
              });
    std::sort(result.byQuantity.begin(), result.byQuantity.end(),
              [](const ProductSales& a, const ProductSales& b) {
                  if (a.unit != b.unit) {
                      return a.unit == StockUnit::unit;
                  }
                  return a.quantity != b.quantity ? a.quantity > b.quantity : byName(a, b);
              });

    // What did not sell is read by name, in the order of the shop's language.
    const QCollator collator;
    std::vector<std::pair<QCollatorSortKey, const Product*>> unsold;
    for (const Product& product : products) {
        if (!product.archived() && product.stockOnHand().value_or(0) > 0 &&
            !_byProduct.contains(product.id().value())) {
            unsold.emplace_back(collator.sortKey(product.name()), &product);
        }
    }
    std::stable_sort(unsold.begin(), unsold.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    result.unsold.reserve(unsold.size());
    for (const auto& [key, product] : unsold) {
        result.unsold.push_back(*product);
    }
    return result;
}
