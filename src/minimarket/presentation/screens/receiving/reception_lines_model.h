#pragma once

#include "minimarket/application/use_cases/receive_goods.h"
#include "minimarket/domain/entities.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <vector>

// The lines of a delivery being entered: one row per product, with the quantity received and its net
// cost, typed either per unit (per kilogram for a weighed product) or for the whole line; the other is
// worked out and shown. Quantities and costs are edited in place, as typed texts.
class ReceptionLinesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { productColumn, quantityColumn, unitCostColumn, lineCostColumn, columnsShown };

    explicit ReceptionLinesModel(QObject* parent = nullptr);

    // A product already listed gets one unit more (a weighed one is left for its weight to be typed);
    // a new one comes with one unit or one kilogram, at its current cost when it has one. Gives its row.
    int addProduct(const Product& product);
    void removeRow(int row);
    void clear();

    // The lines as the use case takes them; none when a line lacks its quantity or its cost (the row of
    // the first such line is then in firstIncompleteRow).
    std::optional<std::vector<ReceptionLineInput>> input(int* firstIncompleteRow = nullptr) const;
    // The sum of the lines' costs, as far as they are known.
    std::int64_t totalCostPesos() const;
    const Product& productAt(int row) const { return _lines.at(static_cast<std::size_t>(row)).product; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes a typed quantity (units, or kilograms with a comma or a point) or a typed cost in pesos;
    // refuses a text that is not one.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The lines or their figures changed.
    void totalsChanged();

private:
    struct Line {
        Product product;
        std::optional<std::int64_t> quantity; // normalised
        std::optional<std::int64_t> unitCost; // as typed, or worked out from lineCost
        std::optional<std::int64_t> lineCost;
        bool lineCostTyped = false; // which of the two the person typed
    };

    static std::optional<std::int64_t> workedUnitCost(const Line& line);
    static std::optional<std::int64_t> workedLineCost(const Line& line);

    std::vector<Line> _lines;
};
