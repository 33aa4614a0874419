/*
 * Presents a sale list, whole or narrowed to chosen positions, as the flat rows of a Qt view. Each
 * request maps a row to its sale and passes that to the describing function, so no described row
 * is kept.
 */
#include "minimarket/presentation/screens/sales/sale_list_model.h"

#include <utility>

SaleListModel::SaleListModel(Describe describe, QObject* parent)
    : QAbstractListModel(parent)
    , _describe(std::move(describe)) {}

void SaleListModel::setSales(SaleSummaryList sales, std::optional<std::vector<std::uint32_t>> positions) {
    // A reset makes attached views drop their current row and selection, so an unchanged list
    // skips it.
    if (sales.isSameAs(_sales) && positions == _positions) {
        return;
    }
    beginResetModel();
    _sales = std::move(sales);
    _positions = std::move(positions);
    endResetModel();
}

int SaleListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none to count.
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(_positions ? _positions->size() : _sales.size());
}

QVariant SaleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return rowAt(index.row()).title;
    }
    if (role == Qt::AccessibleTextRole) {
        const SaleRow row = rowAt(index.row());
        return row.title + (row.struckThrough ? QStringLiteral(", anulada, ") : QStringLiteral(", ")) +
               row.subtitle;
    }
    return {};
}

// With positions {4, 7}, row 1 is sale 7. The row must be below rowCount().
const SaleSummary& SaleListModel::saleAt(int row) const {
    const auto index = static_cast<std::size_t>(row);
    return _sales[_positions ? (*_positions)[index] : index];
}

SaleRow SaleListModel::rowAt(int row) const {
    return _describe(saleAt(row));
}
