/*
 * Serves a borrowed span of sales as flat list rows; rowAt runs the description callback afresh on
 * each call, so nothing is cached between paints.
 */
#include "minimarket/presentation/screens/sale_list_model.h"

#include <utility>

SaleListModel::SaleListModel(Describe describe, QObject* parent)
    : QAbstractListModel(parent)
    , _describe(std::move(describe)) {}

void SaleListModel::setSales(std::span<const Sale> sales) {
    beginResetModel();
    _sales = sales;
    endResetModel();
}

int SaleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_sales.size());
}

QVariant SaleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return rowAt(index.row()).title;
}

// Does no bounds check: the row must be from 0 to rowCount() - 1, which data() tests first.
const Sale& SaleListModel::saleAt(int row) const {
    return _sales[static_cast<std::size_t>(row)];
}

SaleRow SaleListModel::rowAt(int row) const {
    return _describe(saleAt(row));
}
