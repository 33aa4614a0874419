#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/presentation/screens/catalogue/stock_adjustment_dialog.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class ListScreenBody;
class MinimarketProductController;
class ProductListModel;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

// The inventory: the active products with their code, sale type, stock, margin and price, filtered by a
// typed or scanned text, under the value of the stock at cost and at sale price; a floating button opens
// the product form, each row's price opens a menu that edits the product, adjusts its stock (when it tracks
// it) or archives it, and the title bar opens the reception of goods and the receptions made. The
// "Archivados" filter lists the archived products instead, each with "Restaurar".
class MinimarketProductListScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketProductListScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Follows the model: loading, its error, no products, or the filtered list.
    void _showModelState();
    void _showFilterResult();
    void _placeAddButton();
    void _openRowMenu(const QModelIndex& index, const QRect& buttonRect);
    // Opens the form, for a new product or to change the given one, and reloads once it is closed.
    QCoro::Task<> _openProductForm(std::optional<Product> editing);
    // Opens a screen of the receptions, and reloads the catalogue once it is closed.
    QCoro::Task<> _openReceiving(Screen* screen);
    QCoro::Task<> _edit(Product product);
    QCoro::Task<> _archive(Product product);
    QCoro::Task<> _restore(Product product);
    // Switches between the active products and the archived ones.
    void _showArchived(bool archived);
    QCoro::Task<> _adjustStock(Product product);
    // Stores what the dialog submitted and tells it the outcome; the dialog stays open on a refusal.
    QCoro::Task<> _storeAdjustment(QPointer<StockAdjustmentDialog> dialog, Product product,
                                   StockAdjustment adjustment);

    MinimarketProductController& _products;
    ProductListModel* _listModel;
    ListScreenBody* _body;
    QLineEdit* _searchField;
    QStackedWidget* _results;
    QListView* _listView;
    QLabel* _noMatchesLabel;
    QLabel* _valuationLabel;
    QPushButton* _addButton;
    QPushButton* _archivedChip;
    bool _listingArchived = false;
    QMenu* _rowMenu;
    std::optional<Product> _menuProduct; // the product whose menu is open
};
