#pragma once

#include "minimarket/presentation/reports/best_sellers.h"

#include <QAbstractTableModel>
#include <vector>

// The products of a best-sellers list as a table: "Producto", "Cantidad", "Monto", "Participación".
class BestSellersModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setProducts(std::vector<ProductSales> products);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ProductSales> _products;
};

// The products with stock that did not sell: "Producto", "Stock".
class UnsoldProductsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setProducts(std::vector<Product> products);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<Product> _products;
};

// A share as the shop reads it: "12,3 %".
QString shareText(double share);
