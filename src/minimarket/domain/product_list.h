#pragma once

#include "minimarket/domain/entities.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Products in a given order, as an immutable value that is cheap to copy: the store keeps the catalogue for
// the run and hands the same list to every screen until the catalogue changes.
//
// Lists made from one another by withReplaced share their layout (which products, in which order, under
// which names and codes) while only other fields changed, so that a view over a list can tell a change of
// stock from a change of what it lists without comparing every product.
class ProductList {
public:
    ProductList() = default;
    explicit ProductList(std::vector<Product> products);

    std::size_t size() const { return _products ? _products->size() : 0; }
    bool empty() const { return size() == 0; }
    const Product& operator[](std::size_t position) const { return (*_products)[position]; }
    std::vector<Product>::const_iterator begin() const {
        return _products ? _products->begin() : none().begin();
    }
    std::vector<Product>::const_iterator end() const { return _products ? _products->end() : none().end(); }

    // This list with the products at the positions replaced.
    ProductList withReplaced(const std::vector<std::pair<std::size_t, Product>>& replacements) const;

    // Whether both are the very same list, not merely equal ones.
    bool isSameAs(const ProductList& other) const { return _products == other._products; }
    // Whether both list the same products in the same order under the same names and codes.
    bool hasSameLayoutAs(const ProductList& other) const { return _layout == other._layout; }

private:
    // The identity of a layout; holds nothing.
    struct Layout {};

    static const std::vector<Product>& none();

    std::shared_ptr<const std::vector<Product>> _products;
    std::shared_ptr<const Layout> _layout;
};

// Active, stock-tracked products whose stock is negative or at or under their threshold, most urgent
// first (negative stock, then none, then low), each group in the order of `active`.
ProductList replenishmentCandidatesOf(const ProductList& active);
