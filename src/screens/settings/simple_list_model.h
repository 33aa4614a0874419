#pragma once

#include "screens/components/search_sort_bar.h"

#include <QAbstractListModel>
#include <QString>
#include <optional>
#include <vector>

// One record of a simple list page: its identifier and its name.
struct SimpleListItem {
    QString id{};
    std::optional<QString> name{};

    bool operator==(const SimpleListItem&) const = default;
};

// The records of a simple list page, filtered by a search text and in a SortOption's order. Names are
// lower-cased and the records sorted when they arrive or the order changes, so that a keystroke only
// scans the lower-cased names.
class SimpleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SimpleListModel(QObject* parent = nullptr);

    void setItems(std::vector<SimpleListItem> items);
    // Keeps the records whose name, in lower case, contains the text in lower case (not trimmed).
    void setSearchText(const QString& text);
    // Names and identifiers compare as texts, code unit by code unit, an absent name as empty; the
    // descending options reverse that.
    void setSortOption(SortOption option);

    // Every record received, filter or not.
    std::size_t itemCount() const { return _items.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const SimpleListItem& itemAt(int row) const;

private:
    void _sort();
    void _filter();

    std::vector<SimpleListItem> _items;
    std::vector<QString> _lowerNames;
    std::vector<int> _sorted;  // positions in _items, in the sort option's order
    std::vector<int> _visible; // the sorted positions that pass the filter
    QString _query;            // lower-cased
    SortOption _sortOption = SortOption::nameAsc;
};
