#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class CartProductLine;
class MinimarketSalesController;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace sale_cart_panel {
class LineRow;
}

// The cart of the counter: a hint and the "Agregar monto" button while it is empty, otherwise a
// scrolling list of the product lines, then the free-amount lines, each with its remove button, and the
// "Agregar monto" button at the end. A product line also has a button that changes its quantity, and a
// line of a product sold by the unit has − and + (− at one unit takes the line out). Row widgets are kept and
// refilled, so that a change of the cart costs only the rows whose texts changed.
class CartPanel : public QWidget {
    Q_OBJECT

public:
    explicit CartPanel(MinimarketSalesController& sales, QWidget* parent = nullptr);
    ~CartPanel() override;

    // Shows the cart as the sales model holds it now.
    void refresh();

signals:
    // "Agregar monto" was pressed.
    void addAmountRequested();
    // A line's remove, − or + button changed the cart.
    void lineRemoved();
    // A product line's quantity button was pressed.
    void quantityChangeRequested(std::shared_ptr<CartProductLine> line);

private:
    sale_cart_panel::LineRow* _row(std::size_t position);

    MinimarketSalesController& _sales;
    QStackedLayout* _pages;
    QWidget* _emptyPage;
    QVBoxLayout* _emptyColumn;
    QScrollArea* _listPage;
    QVBoxLayout* _listColumn;
    QPushButton* _addAmountButton;
    std::vector<sale_cart_panel::LineRow*> _rows; // shown first, spare ones hidden after them
};
