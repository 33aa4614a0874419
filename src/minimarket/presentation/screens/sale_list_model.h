#pragma once

#include "minimarket/domain/entities.h"

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <functional>
#include <span>
#include <string_view>

// What one sale row shows.
struct SaleRow {
    std::string_view icon; // Material icon name
    QColor iconColor;
    QString title;
    bool struckThrough = false; // the title, for a cancelled sale
    QString subtitle;
    bool chevron = false; // a trailing chevron
};

// Sales held elsewhere (by the sales model, or by the screen that shows them), one per row. A row is
// described only when it is painted, so a list of a hundred thousand sales opens at once.
class SaleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using Describe = std::function<SaleRow(const Sale&)>;

    explicit SaleListModel(Describe describe, QObject* parent = nullptr);

    // Shows these sales. Whoever holds them calls this again whenever they change or go away.
    void setSales(std::span<const Sale> sales);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Sale& saleAt(int row) const;
    SaleRow rowAt(int row) const;

private:
    Describe _describe;
    std::span<const Sale> _sales;
};
