/*
 * Feeds two read-only tables from vectors that are replaced whole: setProducts swaps the rows
 * inside a model reset, and data formats a cell each time a view asks for it, so no texts are
 * kept. Rows stay in the order they were given, as nothing here sorts them. Columns are plain
 * numbers, so columnCount, data and headerData have to be changed together.
 */
#include "minimarket/presentation/screens/reports/best_sellers_model.h"

#include "minimarket/presentation/formatters/formatters.h"

#include <QLocale>

// The share is a fraction of one: 0.123 is multiplied to 12.3 and written with the locale's
// decimal comma, "12,3 %".
QString shareText(double share) {
    return QLocale(QLocale::Spanish, QLocale::Chile).toString(share * 100.0, 'f', 1) + QStringLiteral(" %");
}

void BestSellersModel::setProducts(std::vector<ProductSales> products) {
    // The reset makes attached views drop their indexes and ask for the row count again; swapped
    // without it, they would go on using rows that may be gone.
    beginResetModel();
    _products = std::move(products);
    endResetModel();
}

int BestSellersModel::rowCount(const QModelIndex& parent) const {
    // Rows of a table have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : static_cast<int>(_products.size());
}

int BestSellersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant BestSellersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ProductSales& sold = _products[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case 0:
        return sold.name;
    case 1:
        return formatStock(sold.quantity, storedName(sold.unit));
    case 2:
        return formatClp(sold.amountPesos);
    // Column 3, the share.
    default:
        return shareText(sold.share);
    }
}

QVariant BestSellersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const titles[] = {"Producto", "Cantidad", "Monto", "Participación"};
    // The section indexes the titles directly, so a column added to columnCount needs its title
    // here.
    return QString::fromUtf8(titles[section]);
}

void UnsoldProductsModel::setProducts(std::vector<Product> products) {
    beginResetModel();
    _products = std::move(products);
    endResetModel();
}

int UnsoldProductsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_products.size());
}

int UnsoldProductsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant UnsoldProductsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Product& product = _products[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return index.column() == 0
               ? QVariant(product.name())
               : QVariant(formatStock(product.stockOnHand(), storedName(product.stockUnit())));
}

QVariant UnsoldProductsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return section == 0 ? QStringLiteral("Producto") : QStringLiteral("Stock");
}
