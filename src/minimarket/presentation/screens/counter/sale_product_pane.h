#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/product_list.h"

#include <QWidget>
#include <optional>

class ProductListModel;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// The counter's search field over the products it lists. The keyboard stays in the field: Down and Up move
// a highlight through the list, Enter asks for the entry to be taken. A count typed before a "*" is no
// part of the search. What an entry means is the screen's to decide; the pane only shows and tells.
class SaleProductPane : public QWidget {
    Q_OBJECT

public:
    explicit SaleProductPane(QWidget* parent = nullptr);

    void setProducts(const ProductList& products);
    QLineEdit* searchField() const { return _searchField; }
    QString text() const;
    // Empties the field and the highlight, for the next scan.
    void clearEntry();
    // Shows the text selected, so that the next scan replaces it instead of running on after it.
    void selectEntry(const QString& text);
    void selectEntry();
    std::optional<Product> highlighted() const;
    // The only product the search leaves listed.
    std::optional<Product> onlyListed() const;

signals:
    void entered();
    void productTapped(const Product& product);
    void scanRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _refreshMatches();
    // Down (+1) or Up (-1) through the listed products; Up from the first row leaves the list.
    void _moveHighlight(int step);

    ProductListModel* _productModel;
    QLineEdit* _searchField;
    QStackedWidget* _productArea;
    QListView* _productList;
    QLabel* _noMatchesLabel;
};
