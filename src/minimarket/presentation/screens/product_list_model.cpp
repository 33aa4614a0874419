/*
 * Lists products narrowed by a typed query. _products holds them, _searchTexts holds each one's
 * search text at the same index, and _visible holds the indices that match, in product order;
 * _refilter rebuilds _visible after the products or the query change.
 */
#include "minimarket/presentation/screens/product_list_model.h"

#include "minimarket/presentation/formatters/product_search.h"

ProductListModel::ProductListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void ProductListModel::setProducts(const std::vector<Product>& products) {
    _products = products;
    _searchTexts.clear();
    _searchTexts.reserve(_products.size());
    for (const Product& product : _products) {
        QString text = productSearchKey(product.name());
        if (product.code()) {
            // A newline never occurs in a trimmed query, so a match cannot straddle name and code.
            text += QLatin1Char('\n') + productSearchKey(product.code()->value());
        }
        _searchTexts.push_back(std::move(text));
    }
    _refilter();
}

void ProductListModel::setQuery(const QString& typed) {
    const QString query = normalizedProductQuery(typed);
    // Typing that normalizes to the same query leaves the rows alone, so attached views are not
    // reset.
    if (query == _query) {
        return;
    }
    _query = query;
    _refilter();
}

void ProductListModel::_refilter() {
    beginResetModel();
    _visible.clear();
    _visible.reserve(_products.size());
    for (std::size_t i = 0; i < _products.size(); ++i) {
        if (_query.isEmpty() || _searchTexts[i].contains(_query)) {
            // With matches at 0 and 2, _visible is {0, 2} and row 1 leads to product 2.
            _visible.push_back(static_cast<int>(i));
        }
    }
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_visible.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return productAt(index.row()).name();
}

const Product& ProductListModel::productAt(int row) const {
    // at() throws on a row out of range; the reference holds until setProducts replaces the
    // products.
    return _products.at(static_cast<std::size_t>(_visible.at(static_cast<std::size_t>(row))));
}
