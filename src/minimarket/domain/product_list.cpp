/*
 * Keeps products behind shared pointers to constant data, so copying a list copies pointers only.
 * A change builds a new vector and either carries the layout pointer over or renews it.
 * Replenishment candidates are ranked from such a list, sorted by rank and copied into a list of
 * their own.
 */
#include "minimarket/domain/product_list.h"

#include <algorithm>

ProductList::ProductList(std::vector<Product> products)
    : _products(std::make_shared<const std::vector<Product>>(std::move(products)))
    , _layout(std::make_shared<const Layout>()) {}

// One shared vector, so that begin() and end() of a default-constructed list belong to the same
// container.
const std::vector<Product>& ProductList::none() {
    static const std::vector<Product> empty;
    return empty;
}

ProductList
ProductList::withReplaced(const std::vector<std::pair<std::size_t, Product>>& replacements) const {
    // Also keeps a default-constructed list, which has no vector, from being dereferenced below.
    if (replacements.empty()) {
        return *this;
    }
    auto products = std::make_shared<std::vector<Product>>(*_products);
    bool sameLayout = true;
    for (const auto& [position, product] : replacements) {
        Product& replaced = products->at(position);
        // Must run before the assignment overwrites the old product; one differing id, name or
        // code settles it for the whole call.
        sameLayout = sameLayout && replaced.id() == product.id() && replaced.name() == product.name() &&
                     replaced.code() == product.code();
        replaced = product;
    }
    ProductList changed;
    changed._products = std::move(products);
    changed._layout = sameLayout ? _layout : std::make_shared<const Layout>();
    return changed;
}

namespace {

// 0 for negative stock, 1 for none, 2 for low; -1 for a product that needs no replenishing.
int urgencyOf(const Product& product) {
    if (!product.stockTracking() || product.archived() || !product.stockOnHand()) {
        return -1;
    }
    const std::int64_t stock = *product.stockOnHand();
    if (stock < 0) {
        return 0;
    }
    // With a threshold of 5, stock of 5 is low and 6 is not; without a threshold even stock of 0
    // is left out.
    if (!product.stockThreshold() || stock > *product.stockThreshold()) {
        return -1;
    }
    return stock == 0 ? 1 : 2;
}

} // namespace

ProductList replenishmentCandidatesOf(const ProductList& active) {
    std::vector<std::pair<int, const Product*>> urgent;
    for (const Product& product : active) {
        if (const int urgency = urgencyOf(product); urgency >= 0) {
            urgent.emplace_back(urgency, &product);
        }
    }
    // Stability keeps the order of `active` within equal urgency.
    std::stable_sort(urgent.begin(), urgent.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Product> candidates;
    candidates.reserve(urgent.size());
    for (const auto& [urgency, product] : urgent) {
        candidates.push_back(*product);
    }
    return ProductList(std::move(candidates));
}
