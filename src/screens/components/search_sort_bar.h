#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QMenu;
class QToolButton;

// The orders a simple list can be shown in, in the order the sort menu offers them.
enum class SortOption { nameAsc, nameDesc, idAsc, idDesc };

// The label of the option in the sort menu ("Nombre ↑", ...).
QString sortOptionLabel(SortOption option);

// A search field with a search icon and a hint, and at its right a button whose menu picks a
// SortOption. Typing reports the whole text; picking reports the option.
class SearchSortBar : public QWidget {
    Q_OBJECT

public:
    SearchSortBar(const QString& hint, const QString& searchText, QWidget* parent = nullptr);

    QString searchText() const;
    // Shows the text when it differs from the field's, keeping the cursor and the selection (each
    // moved back to the end of the text when it lay beyond). Reports nothing.
    void setSearchText(const QString& text);

signals:
    void searchTextChanged(const QString& text);
    void sortOptionChosen(SortOption option);

private:
    QLineEdit* _ctrl;
    QToolButton* _sortButton;
    QMenu* _sortMenu;
};
