#pragma once

#include "minimarket/domain/product_list.h"

#include <QAbstractListModel>
#include <vector>

// The catalogue as a filterable list for the views of the counter and the inventory. Names and codes are
// turned into search keys (lower case, no accents) once when the products are set, so that each keystroke
// only scans the texts.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ProductListModel(QObject* parent = nullptr);

    // A list laid out as the one shown (the same products, order, names and codes: new stock after a
    // sale) only repaints the rows; any other list is filtered again.
    void setProducts(const ProductList& products);
    // Filters by the text as typed (trimmed and turned into a search key here).
    void setQuery(const QString& typed);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Product& productAt(int row) const;

private:
    void _refilter();

    ProductList _products;
    std::vector<QString> _searchTexts; // the name's search key, then "\n" and the code's
    std::vector<int> _visible;         // positions in _products that pass the filter
    QString _query;
};
