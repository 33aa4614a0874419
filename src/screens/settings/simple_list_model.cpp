/*
 * Keeps the records in the order they arrived and shows them through two lists of positions: _sort
 * orders all of them, and _filter picks the ones to show from that order. A change reruns the
 * steps it affects and ends in _filter, whose model reset tells the views.
 */
#include "screens/settings/simple_list_model.h"

#include <algorithm>
#include <numeric>

SimpleListModel::SimpleListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void SimpleListModel::setItems(std::vector<SimpleListItem> items) {
    _items = std::move(items);
    _lowerNames.clear();
    _lowerNames.reserve(_items.size());
    for (const SimpleListItem& item : _items) {
        _lowerNames.push_back(item.name.value_or(QString()).toLower());
    }
    _sort();
    _filter();
}

void SimpleListModel::setSearchText(const QString& text) {
    const QString query = text.toLower();
    // Going from "pan" to "Pan" gives the same query, so no reset disturbs the view.
    if (query == _query) {
        return;
    }
    _query = query;
    _filter();
}

void SimpleListModel::setSortOption(SortOption option) {
    if (option == _sortOption) {
        return;
    }
    _sortOption = option;
    _sort();
    _filter();
}

void SimpleListModel::_sort() {
    _sorted.resize(_items.size());
    std::iota(_sorted.begin(), _sorted.end(), 0);
    const bool byName = _sortOption == SortOption::nameAsc || _sortOption == SortOption::nameDesc;
    const bool descending = _sortOption == SortOption::nameDesc || _sortOption == SortOption::idDesc;
    const auto key = [this, byName](int position) -> const QString& {
        static const QString empty;
        const SimpleListItem& item = _items[static_cast<std::size_t>(position)];
        return byName ? (item.name ? *item.name : empty) : item.id;
    };
    // Swapping the arguments, rather than reversing the result, keeps equal keys in arrival order
    // both ways. Capitals sort before small letters, and identifier "10" before "9".
    std::stable_sort(_sorted.begin(), _sorted.end(), [&key, descending](int a, int b) {
        return descending ? key(b) < key(a) : key(a) < key(b);
    });
}

// With Pan, Arroz and Panela at 0, 1 and 2, name order is 1, 0, 2; the query "pan" leaves 0, 2, so
// row 1 is Panela.
void SimpleListModel::_filter() {
    beginResetModel();
    _visible.clear();
    _visible.reserve(_sorted.size());
    for (const int position : _sorted) {
        if (_query.isEmpty() || _lowerNames[static_cast<std::size_t>(position)].contains(_query)) {
            _visible.push_back(position);
        }
    }
    endResetModel();
}

int SimpleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_visible.size());
}

QVariant SimpleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    return itemAt(index.row()).name.value_or(QString());
}

const SimpleListItem& SimpleListModel::itemAt(int row) const {
    return _items.at(static_cast<std::size_t>(_visible.at(static_cast<std::size_t>(row))));
}
