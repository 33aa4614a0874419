#include "minimarket/presentation/screens/catalogue/product_list_model.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/product_search.h"

ProductListModel::ProductListModel(QObject* parent)
    : QAbstractListModel(parent) {}

namespace {

QString searchTextOf(const Product& product) {
    QString text = productSearchKey(product.name());
    if (product.code()) {
        // A newline never occurs in a trimmed query, so a match cannot straddle name and code.
        text += QLatin1Char('\n') + productSearchKey(product.code()->value());
    }
    return text;
}

bool sameSearchedText(const Product& a, const Product& b) {
    return a.name() == b.name() && a.code() == b.code();
}

} // namespace

void ProductListModel::setProducts(const ProductList& products) {
    if (products.isSameAs(_products)) {
        return;
    }
    if (products.hasSameLayoutAs(_products)) {
        _products = products;
        if (!_visible.empty()) {
            emit dataChanged(index(0), index(rowCount() - 1));
        }
        return;
    }
    std::vector<QString> searchTexts;
    searchTexts.reserve(products.size());
    for (std::size_t i = 0; i < products.size(); ++i) {
        // A reload after a sale or an adjustment lists the same products in the same order with new stock:
        // their keys are kept instead of being folded again, which would take most of the reload.
        if (i < _products.size() && sameSearchedText(_products[i], products[i])) {
            searchTexts.push_back(_searchTexts[i]);
        } else {
            searchTexts.push_back(searchTextOf(products[i]));
        }
    }
    _products = products;
    _searchTexts = std::move(searchTexts);
    _refilter();
}

void ProductListModel::setQuery(const QString& typed) {
    const QString query = normalizedProductQuery(typed);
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
            _visible.push_back(static_cast<int>(i));
        }
    }
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_visible.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Product& product = productAt(index.row());
    if (role == Qt::DisplayRole) {
        return product.name();
    }
    if (role == Qt::AccessibleTextRole) {
        // What every view of the catalogue shows of a product, for a screen reader.
        return product.name() + QStringLiteral(", ") +
               (product.code() ? product.code()->value() : QStringLiteral("sin código")) +
               QStringLiteral(", stock: ") +
               formatStock(product.stockOnHand(), storedName(product.stockUnit())) + QStringLiteral(", ") +
               formatClp(product.salePrice().pesos);
    }
    return {};
}

const Product& ProductListModel::productAt(int row) const {
    return _products[static_cast<std::size_t>(_visible.at(static_cast<std::size_t>(row)))];
}
