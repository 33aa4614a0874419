/*
 * Keeps the lines of a delivery as an editable table and works out whichever cost the user did not
 * enter. In each line lineCostTyped tells which cost counts, the unit's or the whole line's; the
 * other is computed whenever it is read, so it follows the quantity and cannot go stale. Changes
 * to the lines are announced to the view first and then through totalsChanged, which tells
 * listeners to read the total again. input() checks the lines and turns them into what is stored.
 */
#include "minimarket/presentation/screens/receiving/reception_lines_model.h"

#include "minimarket/domain/moving_average_cost.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/typed_numbers.h"

namespace {

bool isWeighed(const Product& product) {
    return product.type() == ProductType::weighed;
}

} // namespace

ReceptionLinesModel::ReceptionLinesModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// A product has at most one line, found by its id, and the row is returned either way. Adding a
// product sold by the unit again raises the quantity, from 1 to 2 say; a weighed line is left as
// it is, without signals, since another scan says nothing about the weight.
int ReceptionLinesModel::addProduct(const Product& product) {
    for (std::size_t row = 0; row < _lines.size(); ++row) {
        Line& line = _lines[row];
        if (line.product.id() != product.id()) {
            continue;
        }
        if (!isWeighed(product) && line.quantity) {
            line.quantity = *line.quantity + 1;
            // The range runs from quantity to line cost because a worked cost changes along with
            // the quantity.
            emit dataChanged(index(int(row), quantityColumn), index(int(row), lineCostColumn));
            emit totalsChanged();
        }
        return int(row);
    }
    const int row = int(_lines.size());
    beginInsertRows({}, row, row);
    // A weighed product starts at 1000, its quantity being counted in grams, and any other at 1.
    // The product's own cost is proposed per unit; if it has none, the line stays incomplete until
    // a cost is typed.
    _lines.push_back({
        .product = product,
        .quantity = isWeighed(product) ? 1000 : 1,
        .unitCost = product.costPesos(),
        .lineCost = std::nullopt,
        .lineCostTyped = false,
    });
    endInsertRows();
    emit totalsChanged();
    return row;
}

// Rows outside the table are ignored. The erasing must stand between the begin and end calls, as
// views rely on them to keep their indexes right.
void ReceptionLinesModel::removeRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    _lines.erase(_lines.begin() + row);
    endRemoveRows();
    emit totalsChanged();
}

void ReceptionLinesModel::clear() {
    beginResetModel();
    _lines.clear();
    endResetModel();
    emit totalsChanged();
}

std::optional<std::int64_t> ReceptionLinesModel::workedUnitCost(const Line& line) {
    if (!line.lineCostTyped) {
        return line.unitCost;
    }
    // A cost per unit cannot be derived without a line cost and a positive quantity, and the
    // missing value then shows as a dash.
    if (!line.lineCost || !line.quantity || *line.quantity <= 0) {
        return std::nullopt;
    }
    return unitCostOfLine(isWeighed(line.product), *line.quantity, *line.lineCost);
}

std::optional<std::int64_t> ReceptionLinesModel::workedLineCost(const Line& line) {
    if (line.lineCostTyped) {
        return line.lineCost;
    }
    if (!line.unitCost || !line.quantity || *line.quantity <= 0) {
        return std::nullopt;
    }
    return calculateLineSubtotalPesos(line.product.type(), *line.quantity, *line.unitCost);
}

// Gives either all lines or none: the first line without a positive quantity or without its
// counting cost ends the search and is reported by row. A cost of 0 is present and passes. With no
// rows the result is an empty list, not a missing one.
std::optional<std::vector<ReceptionLineInput>> ReceptionLinesModel::input(int* firstIncompleteRow) const {
    std::vector<ReceptionLineInput> lines;
    for (std::size_t row = 0; row < _lines.size(); ++row) {
        const Line& line = _lines[row];
        const std::optional<std::int64_t> cost = line.lineCostTyped ? line.lineCost : line.unitCost;
        if (!line.quantity || *line.quantity <= 0 || !cost) {
            if (firstIncompleteRow != nullptr) {
                *firstIncompleteRow = int(row);
            }
            return std::nullopt;
        }
        // Exactly one of the two costs is filled in, the one that counts, so a figure worked out
        // for display is never passed on as if it had been entered.
        lines.push_back({
            .productId = line.product.id(),
            .quantity = *line.quantity,
            .unitCostPesos = line.lineCostTyped ? std::nullopt : line.unitCost,
            .lineCostPesos = line.lineCostTyped ? line.lineCost : std::nullopt,
        });
    }
    return lines;
}

// A line whose cost cannot be worked out yet counts as 0: lines of 6000, none and 1500 give 7500.
std::int64_t ReceptionLinesModel::totalCostPesos() const {
    std::int64_t total = 0;
    for (const Line& line : _lines) {
        total = addPesos(total, workedLineCost(line).value_or(0));
    }
    return total;
}

// Qt asks for the children of a cell through a valid parent; a flat table must answer 0.
int ReceptionLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_lines.size());
}

int ReceptionLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnsShown;
}

QVariant ReceptionLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Line& line = _lines[std::size_t(index.row())];
    const auto pesos = [](std::optional<std::int64_t> value) {
        return value ? formatClp(*value) : QStringLiteral("—");
    };
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case productColumn:
            return line.product.name();
        case quantityColumn:
            return line.quantity ? formatStock(line.quantity, storedName(line.product.stockUnit()))
                                 : QStringLiteral("—");
        case unitCostColumn:
            return pesos(workedUnitCost(line));
        case lineCostColumn:
            return pesos(workedLineCost(line));
        default:
            return {};
        }
    }
    // The editor starts from plain digits or an empty text, not from the formatted amount or the
    // dash, so that setData can read the text back.
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case quantityColumn:
            return line.quantity ? typedQuantityText(*line.quantity, line.product.type()) : QString();
        case unitCostColumn:
            return workedUnitCost(line) ? QString::number(*workedUnitCost(line)) : QString();
        case lineCostColumn:
            return workedLineCost(line) ? QString::number(*workedLineCost(line)) : QString();
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() != productColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ReceptionLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case productColumn:
        return QStringLiteral("Producto");
    case quantityColumn:
        return QStringLiteral("Cantidad");
    case unitCostColumn:
        return QStringLiteral("Costo neto unitario");
    case lineCostColumn:
        return QStringLiteral("Costo neto línea");
    default:
        return {};
    }
}

Qt::ItemFlags ReceptionLinesModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.column() == productColumn ? flags : flags | Qt::ItemIsEditable;
}

// Text that cannot be read or is out of range returns false before the line is touched, so the old
// value stays. Quantities must be above 0, while costs may be 0.
bool ReceptionLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) {
        return false;
    }
    Line& line = _lines[std::size_t(index.row())];
    const QString text = value.toString();
    if (index.column() == quantityColumn) {
        const std::optional<std::int64_t> quantity = readTypedQuantity(text, line.product.type()).value;
        if (!quantity || *quantity <= 0) {
            return false;
        }
        line.quantity = quantity;
    } else if (index.column() == unitCostColumn || index.column() == lineCostColumn) {
        const std::optional<std::int64_t> cost = readTypedPesos(text).value;
        if (!cost || *cost < 0) {
            return false;
        }
        // The flag is set first because the next line chooses the field by it. Typing 6000 as line
        // cost where the unit cost was 450 keeps the 450 stored but unused, and the unit column
        // shows the cost worked out from 6000 and the quantity.
        line.lineCostTyped = index.column() == lineCostColumn;
        (line.lineCostTyped ? line.lineCost : line.unitCost) = cost;
    } else {
        return false;
    }
    emit dataChanged(this->index(index.row(), quantityColumn), this->index(index.row(), lineCostColumn));
    emit totalsChanged();
    return true;
}
