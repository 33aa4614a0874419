#pragma once

#include "minimarket/domain/sale_summary_list.h"

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// What one sale row shows.
struct SaleRow {
    std::string_view icon; // Material icon name
    QColor iconColor;
    QString title;
    bool struckThrough = false; // the title, for a cancelled sale
    QString subtitle;
    bool chevron = false; // a trailing chevron
};

// A list of sale summaries, or some of its positions, one sale per row. A row is described only when it
// is painted, so a list of a million sales opens at once.
class SaleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using Describe = std::function<SaleRow(const SaleSummary&)>;

    explicit SaleListModel(Describe describe, QObject* parent = nullptr);

    // Shows the sales at those positions of the list, or all of them. The very list shown already
    // changes nothing.
    void setSales(SaleSummaryList sales, std::optional<std::vector<std::uint32_t>> positions = std::nullopt);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const SaleSummary& saleAt(int row) const;
    SaleRow rowAt(int row) const;

private:
    Describe _describe;
    SaleSummaryList _sales;
    std::optional<std::vector<std::uint32_t>> _positions;
};
