/*
 * Lets the cashier find a product by typing, scanning, tapping or using the arrow keys, and
 * reports the choice through signals. Each change of the field's text goes to the model as a
 * query, and each reset of the model picks between the list and the "Sin coincidencias." message.
 * The highlight is the list's current row when that row is also selected; _moveHighlight sets both
 * and highlighted() requires both. Enter emits entered() without a product, so the receiver reads
 * text(), highlighted() or onlyListed() itself.
 */
#include "minimarket/presentation/screens/counter/sale_product_pane.h"

#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/counter/sale_product_delegate.h"
#include "screens/components/list_screen_body.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

SaleProductPane::SaleProductPane(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("productPane"));
    const theme::ColorScheme& colors = theme::colors();

    _searchField = new QLineEdit();
    _searchField->setObjectName(QStringLiteral("searchField"));
    _searchField->setPlaceholderText(QStringLiteral("Buscar nombre o código"));
    _searchField->addAction(icons::icon("search", colors.onSurfaceVariant), QLineEdit::LeadingPosition)
        ->setToolTip(QStringLiteral("Buscar"));
    QAction* scan = _searchField->addAction(icons::icon("qr_code_scanner", colors.onSurfaceVariant),
                                            QLineEdit::TrailingPosition);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setToolTip(QStringLiteral("Escanear código"));
    connect(scan, &QAction::triggered, this, &SaleProductPane::scanRequested);
    connect(_searchField, &QLineEdit::returnPressed, this, &SaleProductPane::entered);
    // The list takes no focus, so the arrow keys arrive at the field and have to be caught there.
    _searchField->installEventFilter(this);

    _productModel = new ProductListModel(this);
    connect(_searchField, &QLineEdit::textChanged, _productModel,
            [this](const QString& text) { _productModel->setQuery(splitTypedCount(text).rest); });
    connect(_productModel, &QAbstractItemModel::modelReset, this, &SaleProductPane::_refreshMatches);

    _productList = rowListView(_productModel, new SaleProductDelegate(), "productList");
    _productList->viewport()->setCursor(Qt::PointingHandCursor);
    // The keyboard stays in the search field; Down and Up move the highlight through the list.
    _productList->setFocusPolicy(Qt::NoFocus);
    connect(_productList, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit productTapped(_productModel->productAt(index.row())); });

    _noMatchesLabel = centredMessage(QStringLiteral("Sin coincidencias."), "noMatchesLabel");

    _productArea = new QStackedWidget();
    _productArea->setObjectName(QStringLiteral("productArea"));
    // The first page added is the one a stacked widget shows, so the list is in view until the
    // first model reset decides.
    _productArea->addWidget(_productList);
    _productArea->addWidget(_noMatchesLabel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 8, 0);
    column->setSpacing(8);
    column->addWidget(_searchField);
    column->addWidget(_productArea, 1);
}

void SaleProductPane::setProducts(const ProductList& products) {
    _productModel->setProducts(products);
}

QString SaleProductPane::text() const {
    return _searchField->text();
}

// Clearing the text also empties the query through textChanged. That signal does not come when the
// field is already empty, so the highlight is cleared on its own.
void SaleProductPane::clearEntry() {
    _searchField->clear();
    _productList->selectionModel()->clear();
}

// Setting the text runs the search for it too, so the list follows what the field now shows.
void SaleProductPane::selectEntry(const QString& text) {
    _searchField->setText(text);
    selectEntry();
}

void SaleProductPane::selectEntry() {
    _searchField->setFocus(Qt::OtherFocusReason);
    _searchField->selectAll();
}

// Returning true keeps Down and Up from the field. The other keys, Enter included, go on to it and
// work as in a plain line edit.
bool SaleProductPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _searchField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            _moveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SaleProductPane::_refreshMatches() {
    // The cast gives both branches one pointer type, which the conditional operator needs here.
    _productArea->setCurrentWidget(_productModel->rowCount() == 0 ? static_cast<QWidget*>(_noMatchesLabel)
                                                                  : _productList);
}

// Computes the target row first, then clears or selects. With 5 rows and no highlight, Down gives
// row 0 and Up gives -1, which clears. From row 4, Down gives 5 and is held at 4; from row 0, Up
// gives -1 and the highlight goes away.
void SaleProductPane::_moveHighlight(int step) {
    const int rows = _productModel->rowCount();
    // A tapped row is current without being highlighted: the highlight starts from the field.
    const int row = highlighted() ? _productList->currentIndex().row() + step : (step > 0 ? 0 : -1);
    QItemSelectionModel* selection = _productList->selectionModel();
    // The check for no rows must come before the min below, which would otherwise turn row 0 into
    // -1.
    if (row < 0 || rows == 0) {
        selection->clear();
        return;
    }
    const QModelIndex next = _productModel->index(std::min(row, rows - 1));
    // Moves the current index and the selection together; highlighted() returns nothing if either
    // is missing.
    selection->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    _productList->scrollTo(next);
}

// A current row by itself is not enough, since a tap can leave one behind without selecting it.
// Enter must not take such a row for a choice made with the arrows.
std::optional<Product> SaleProductPane::highlighted() const {
    const QModelIndex current = _productList->currentIndex();
    if (!current.isValid() || !_productList->selectionModel()->isSelected(current)) {
        return std::nullopt;
    }
    return _productModel->productAt(current.row());
}

// Both an empty list and one with several matches give nullopt, so a caller never gets an
// arbitrary first match.
std::optional<Product> SaleProductPane::onlyListed() const {
    if (_productModel->rowCount() != 1) {
        return std::nullopt;
    }
    return _productModel->productAt(0);
}
