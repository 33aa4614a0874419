/*
 * Shows the inventory as a searchable list of active or archived products and starts the work done
 * on them. The controller's changed signal leads to _showModelState, which picks a message or
 * passes the products to the list model; the search text filters inside that model, and its reset
 * leads to _showFilterResult. A row's menu serves whichever product _menuProduct holds. Forms,
 * dialogs and changes run as coroutines started without waiting, which hold a QPointer to the
 * screen and test it after each wait that is followed by use of the screen.
 */
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/reports/stock_valuation.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_form_screen.h"
#include "minimarket/presentation/screens/catalogue/product_categories_screen.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/catalogue/product_row_delegate.h"
#include "minimarket/presentation/screens/catalogue/stock_adjustment_dialog.h"
#include "minimarket/presentation/screens/counter/scan_code_action.h"
#include "minimarket/presentation/screens/receiving/minimarket_reception_list_screen.h"
#include "minimarket/presentation/screens/receiving/minimarket_reception_screen.h"
#include "screens/components/confirm_dialog.h"
#include "screens/components/list_screen_body.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Distance in pixels from the add button to the right and bottom edges of the screen.
constexpr int floatingMargin = 16;

// The margin at the current price and cost, when the product has a cost.
QString marginText(const Product& product) {
    // A product without a margin gives an empty text, so its row simply ends after the stock.
    const std::optional<double> margin = productMargin(product);
    return margin ? QStringLiteral(" · Margen: ") + formatPercent(*margin) : QString();
}

// Products without a cost are counted in a note because they are missing from the value at cost.
// With none the note is left out, one has its own singular wording, and from two on the number is
// inserted.
QString valuationText(const ProductList& products) {
    const StockValuation valuation = stockValuation(products);
    QString text = QStringLiteral("Stock valorizado: %1 a costo · %2 a precio de venta")
                       .arg(formatClp(valuation.atCostPesos), formatClp(valuation.atSalePricePesos));
    if (valuation.productsWithoutCost == 1) {
        text += QStringLiteral(" (1 producto sin costo)");
    } else if (valuation.productsWithoutCost > 1) {
        text += QStringLiteral(" (%1 productos sin costo)").arg(valuation.productsWithoutCost);
    }
    return text;
}

// Turns a product into the texts and icon the delegate draws. A product sold by unit with neither
// code nor cost gets a subtitle that begins "Sin código · Unidad · Stock: " and has no margin
// after the stock.
ProductRow describeProduct(const Product& product) {
    const bool weighed = product.type() == ProductType::weighed;
    const QString code = product.code() ? product.code()->value() : QStringLiteral("Sin código");
    return {
        .icon = weighed ? "scale" : "inventory_2",
        .iconColor = theme::colors().onSurfaceVariant,
        .title = product.name(),
        .subtitle = code + QStringLiteral(" · ") +
                    (weighed ? QStringLiteral("Kilo") : QStringLiteral("Unidad")) +
                    QStringLiteral(" · Stock: ") +
                    formatStock(product.stockOnHand(), storedName(product.stockUnit())) + marginText(product),
        .trailing = formatClp(product.salePrice().pesos),
    };
}

} // namespace

// Creates the title actions, the list with its search and filter, the floating button and the row
// menu. The first _showModelState comes after them because it writes to the list model, the
// valuation label and the body.
MinimarketProductListScreen::MinimarketProductListScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _products(registry().get<MinimarketProductController>()) {
    setObjectName(QStringLiteral("minimarketProductListScreen"));
    setTitle(QStringLiteral("Inventario"));
    const theme::ColorScheme& colors = theme::colors();

    auto* refresh = new QAction(icons::icon("refresh", colors.onSurfaceVariant), QString(), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("Actualizar"));
    // Started, not awaited: the model notifies when the lists are in.
    connect(refresh, &QAction::triggered, this, [this] { runDetached(_products.load(), notices()); });
    addTitleAction(refresh);
    auto* categories = new QAction(icons::icon("category", colors.onSurfaceVariant), QString(), this);
    categories->setObjectName(QStringLiteral("productCategoriesButton"));
    categories->setToolTip(QStringLiteral("Categorías de productos"));
    // The method is called as this->shell() because the constructor's parameter has the same name
    // and hides it.
    connect(categories, &QAction::triggered, this, [this] {
        // Nothing waits for it: the inventory follows the model's notifications meanwhile.
        runDetached(navigator().push(new ProductCategoriesScreen(this->shell())), notices());
    });
    addTitleAction(categories);

    auto* receive = new QAction(icons::icon("local_shipping", colors.onSurfaceVariant),
                                QStringLiteral("Recepción de mercadería"), this);
    receive->setObjectName(QStringLiteral("receiveGoodsButton"));
    receive->setToolTip(QStringLiteral("Recepción de mercadería"));
    // Unlike the categories screen above, receiving goes through _openReceiving, which loads the
    // products again once the screen is closed. The screen is created at the moment the action is
    // triggered, so each visit starts with a new one.
    connect(receive, &QAction::triggered, this,
            [this] { runDetached(_openReceiving(new MinimarketReceptionScreen(this->shell())), notices()); });
    addTitleAction(receive);
    auto* receptions = new QAction(icons::icon("history", colors.onSurfaceVariant),
                                   QStringLiteral("Recepciones anteriores"), this);
    receptions->setObjectName(QStringLiteral("receptionsButton"));
    receptions->setToolTip(QStringLiteral("Recepciones anteriores"));
    connect(receptions, &QAction::triggered, this, [this] {
        runDetached(_openReceiving(new MinimarketReceptionListScreen(this->shell())), notices());
    });
    addTitleAction(receptions);

    _searchField = new QLineEdit();
    _searchField->setObjectName(QStringLiteral("searchField"));
    _searchField->setPlaceholderText(QStringLiteral("Buscar por nombre o código"));
    _searchField->setClearButtonEnabled(false);
    _searchField->addAction(icons::icon("search", colors.onSurfaceVariant), QLineEdit::LeadingPosition)
        ->setToolTip(QStringLiteral("Buscar"));
    addScanCodeAction(this, _searchField);

    _listModel = new ProductListModel(this);
    // The delegate refers to the list model and gets each row's content from describeProduct, so a
    // change to what a row says belongs in that function.
    auto* delegate = new ProductRowDelegate(*_listModel, describeProduct);
    _listView = rowListView(_listModel, delegate, "productList");
    // Room under the last row, so that the floating button never hides a price.
    _listView->setStyleSheet(QStringLiteral("QListView { padding-bottom: 80px; background: transparent; }"));
    connect(delegate, &ProductRowDelegate::trailingClicked, this, &MinimarketProductListScreen::_openRowMenu);
    // From the keyboard (Enter on the current row) the same menu opens under the row's price.
    connect(_listView, &QListView::activated, this, [this, delegate](const QModelIndex& index) {
        _openRowMenu(index, delegate->trailingRect(_listView->visualRect(index), index));
    });
    _noMatchesLabel = centredMessage(QStringLiteral("Sin coincidencias."), "noMatchesLabel");
    // Holds the list and the "Sin coincidencias." message one at a time. It serves the search
    // alone; loading, failures and an empty catalogue are shown by _body, which replaces this
    // whole content.
    _results = new QStackedWidget();
    _results->addWidget(_listView);
    _results->addWidget(_noMatchesLabel);
    // Connected to the reset of the model and not to the search field, so the choice of page
    // follows new products as well as a new query.
    connect(_listModel, &QAbstractItemModel::modelReset, this,
            &MinimarketProductListScreen::_showFilterResult);
    connect(_searchField, &QLineEdit::textChanged, _listModel, &ProductListModel::setQuery);

    auto* content = new QWidget();
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 8, 0, 0);
    contentLayout->setSpacing(8);
    _archivedChip = new QPushButton(QStringLiteral("Archivados"));
    _archivedChip->setObjectName(QStringLiteral("archivedFilterChip"));
    theme::setButtonRole(_archivedChip, theme::ButtonRole::chip);
    _archivedChip->setCheckable(true);
    _archivedChip->setCursor(Qt::PointingHandCursor);
    _archivedChip->setToolTip(QStringLiteral("Mostrar los productos archivados"));
    connect(_archivedChip, &QPushButton::toggled, this, &MinimarketProductListScreen::_showArchived);
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(_searchField, 1);
    searchRow->addWidget(_archivedChip);
    _valuationLabel = new QLabel();
    _valuationLabel->setObjectName(QStringLiteral("stockValuationLabel"));
    _valuationLabel->setTextFormat(Qt::PlainText);
    _valuationLabel->setWordWrap(true);
    theme::setTextStyle(_valuationLabel, theme::TextStyle::caption);
    contentLayout->addLayout(searchRow);
    contentLayout->addWidget(_valuationLabel);
    contentLayout->addWidget(_results, 1);

    _body = new ListScreenBody(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_body);

    // A child of the screen that is in no layout, so it floats over the list. For that reason its
    // position has to be worked out by _placeAddButton.
    _addButton = new QPushButton(QStringLiteral("Producto"), this);
    _addButton->setObjectName(QStringLiteral("addProductButton"));
    _addButton->setIcon(icons::icon("add", colors.onPrimaryContainer));
    _addButton->setIconSize(QSize(24, 24));
    _addButton->setCursor(Qt::PointingHandCursor);
    // The colours are written into the text once, at construction. The hover shade is the normal
    // background with its brightness divided by 1.06.
    _addButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                       " min-height: 56px; padding: 0 20px 0 16px; font-size: 15px; }"
                       " QPushButton:hover { background: %3; }"
                       " QPushButton:focus { border: 2px solid %4; }")
            .arg(colors.primaryContainer.name(), colors.onPrimaryContainer.name(),
                 colors.primaryContainer.darker(106).name(), colors.primary.name()));
    // Started, not awaited: the screen goes on listening to the model while the form is open.
    connect(_addButton, &QPushButton::clicked, this,
            [this] { runDetached(_openProductForm(std::nullopt), notices()); });
    notices().keepClear(_addButton);

    // One menu is shared by the rows. Its entries are created once here, and _openRowMenu decides
    // before each opening which of them are visible.
    _rowMenu = new QMenu(this);
    _rowMenu->setObjectName(QStringLiteral("productActionsMenu"));
    // Each entry starts its task, not awaited: the form or dialog is awaited inside, and the screen is
    // checked after it.
    const auto addMenuEntry = [this](const QString& text, const char* name,
                                     QCoro::Task<> (MinimarketProductListScreen::*run)(Product)) {
        QAction* action = _rowMenu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, run] {
            // The product is copied into the task as it starts, so opening the menu on another row
            // later does not change what a running task works on.
            if (_menuProduct) {
                runDetached((this->*run)(*_menuProduct), notices());
            }
        });
    };
    addMenuEntry(QStringLiteral("Ajustar stock"), "adjustStockAction",
                 &MinimarketProductListScreen::_adjustStock);
    addMenuEntry(QStringLiteral("Editar"), "editProductAction", &MinimarketProductListScreen::_edit);
    addMenuEntry(QStringLiteral("Archivar producto"), "archiveProductAction",
                 &MinimarketProductListScreen::_archive);
    addMenuEntry(QStringLiteral("Restaurar"), "restoreProductAction", &MinimarketProductListScreen::_restore);

    connect(&_products, &MinimarketProductController::changed, this,
            &MinimarketProductListScreen::_showModelState);
    // Shows at once what the controller already holds, which may come from an earlier visit,
    // before firstFrameShown asks for a new load.
    _showModelState();
    // Needed here because the button would otherwise sit in the top left corner until the first
    // resize.
    _placeAddButton();
}

void MinimarketProductListScreen::firstFrameShown() {
    // Started, not awaited: the body follows the model's notifications.
    runDetached(_products.load(), notices());
}

void MinimarketProductListScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    _placeAddButton();
}

// The size is settled first because the position depends on it: on a screen of 800 by 600, a
// button of 130 by 56 goes to 654, 528.
void MinimarketProductListScreen::_placeAddButton() {
    _addButton->adjustSize();
    _addButton->move(width() - _addButton->width() - floatingMargin,
                     height() - _addButton->height() - floatingMargin);
    // Siblings created or shown later can lie above the button, so it is brought to the front each
    // time it is placed.
    _addButton->raise();
}

// The cases are tested in order of precedence: loading hides an old failure, a failed load hides
// the list, and an empty list gets its own message. The list model is given products only in the
// last case, so in the others its rows stay as they were behind the message.
void MinimarketProductListScreen::_showModelState() {
    // The flag picks the list to show, while loading and failure are asked of the controller as a
    // whole, whichever list is in view.
    const ProductList& listed = _listingArchived ? _products.archivedProducts() : _products.products();
    if (_products.isLoading()) {
        _body->showLoading();
    } else if (_products.errorMessage() && _products.loadFailed()) {
        // A refused adjustment or creation is told in a notice; only a failed load hides the list.
        _body->showMessage(failureSentence(_products.failure()));
    } else if (listed.empty()) {
        // This tells that the chosen list holds no products. A list whose products are merely
        // filtered out by the search goes on to the last case and gets the other message.
        _body->showMessage(_listingArchived ? QStringLiteral("No hay productos archivados.")
                                            : QStringLiteral("No hay productos."));
    } else {
        _listModel->setProducts(listed);
        // The stock's value is the active catalogue's, whichever list is shown.
        _valuationLabel->setText(valuationText(_products.products()));
        // Hidden with the archived products, since an amount that leaves them out would seem to
        // describe the rows below it.
        _valuationLabel->setVisible(!_listingArchived);
        _body->showContent();
    }
}

void MinimarketProductListScreen::_showArchived(bool archived) {
    // Set before the load starts, because _showModelState reads it and the controller may announce
    // a change while the load is under way.
    _listingArchived = archived;
    // A new product goes into the active catalogue, so the button is offered only there.
    _addButton->setVisible(!archived);
    if (archived) {
        // Started, not awaited: the model notifies when the archived products are in.
        runDetached(_products.loadArchived(), notices());
    }
    // Called directly because going back to the active products starts no load, so no notification
    // would come to replace the archived rows.
    _showModelState();
}

void MinimarketProductListScreen::_showFilterResult() {
    // Counts the rows left after the search, not the products the controller holds.
    if (_listModel->rowCount() > 0) {
        _results->setCurrentWidget(_listView);
    } else {
        _results->setCurrentWidget(_noMatchesLabel);
    }
}

void MinimarketProductListScreen::_openRowMenu(const QModelIndex& index, const QRect& buttonRect) {
    // Kept in a member because the menu opens without waiting and its entries need the product
    // later, when one of them is chosen.
    _menuProduct = _listModel->productAt(index.row());
    const auto show = [this](const char* action, bool shown) {
        // The names must match those given to addMenuEntry in the constructor, since the action
        // found is used without a test.
        _rowMenu->findChild<QAction*>(QString::fromLatin1(action))->setVisible(shown);
    };
    // A product that does not track its stock has none to adjust; an archived one can only come back.
    show("adjustStockAction", !_listingArchived && _menuProduct && _menuProduct->stockTracking());
    show("editProductAction", !_listingArchived);
    show("archiveProductAction", !_listingArchived);
    show("restoreProductAction", _listingArchived);
    // The rectangle is in the coordinates of the list's viewport, whereas a popup is placed in
    // those of the desktop.
    const QPoint below = _listView->viewport()->mapToGlobal(buttonRect.bottomRight());
    // Lines up the right edges of menu and price. A QRect's right is its last pixel, hence the 1:
    // with the price ending at 299 and a menu 200 wide, the menu starts at 100 and also ends at
    // 299. The width is asked for after the entries are shown or hidden, because it depends on
    // them.
    _rowMenu->popup(QPoint(below.x() - _rowMenu->sizeHint().width() + 1, below.y()));
}

// Without a product the form creates one; with a product it changes it. The task waits until the
// form is closed and then loads the products again, whether or not something was saved, because
// the form does not say which it was.
QCoro::Task<> MinimarketProductListScreen::_openProductForm(std::optional<Product> editing) {
    QPointer<MinimarketProductListScreen> self(this);
    MinimarketProductController& products = _products;
    auto* form = editing ? new MinimarketProductFormScreen(shell(), std::move(*editing))
                         : new MinimarketProductFormScreen(shell());
    // Made apart from the co_await: g++ 12 miscompiles a conditional inside a co_await expression.
    auto closing = navigator().push(form);
    co_await closing;
    // The list itself may have been destroyed while the form was open. In that case there is
    // nobody to load the products for.
    if (!self) {
        co_return;
    }
    co_await products.load();
}

// Serves both receiving screens, since they need the same thing on closing. The caller creates the
// screen and the navigator is handed it here.
QCoro::Task<> MinimarketProductListScreen::_openReceiving(Screen* screen) {
    QPointer<MinimarketProductListScreen> self(this);
    MinimarketProductController& products = _products;
    auto closing = navigator().push(screen);
    co_await closing;
    if (!self) {
        co_return;
    }
    // Stock and costs may have changed.
    co_await products.load();
}

// Exists to give the menu entry the signature it needs. It is no coroutine itself and passes on
// the task of _openProductForm.
QCoro::Task<> MinimarketProductListScreen::_edit(Product product) {
    return _openProductForm(std::move(product));
}

// Asks first, then archives, then reports. It requests no load afterwards, unlike the methods that
// open a form: the list is redrawn when the controller announces its change.
QCoro::Task<> MinimarketProductListScreen::_archive(Product product) {
    QPointer<MinimarketProductListScreen> self(this);
    MinimarketProductController& products = _products;
    const std::optional<bool> confirmed = co_await showDialog(new ConfirmDialog(
        QStringLiteral("Archivar producto"),
        QStringLiteral("¿Archivar \"%1\"? No se podrá vender hasta que se restaure. Dejará de aparecer en la "
                       "venta, el inventario y la lista por "
                       "reponer, y su código quedará libre. Las ventas pasadas lo conservan.")
            .arg(product.name()),
        QStringLiteral("Archivar"), ConfirmDialog::Kind::destructive, this));
    if (!self || !confirmed) {
        co_return;
    }
    // The task works on this coroutine's own copy of the product, which lives until the wait is
    // over.
    QCoro::Task<bool> archiving = products.archive(product);
    const bool archived = co_await archiving;
    if (!self) {
        co_return;
    }
    if (archived) {
        notices().show(QStringLiteral("Producto archivado"), NoticeKind::success);
    } else {
        notices().show(failureSentence(products.failure()), NoticeKind::failure);
    }
}

// Starts without a confirmation, since it takes nothing out of the catalogue. It ends in one of
// three notices: refused, back without its code, or back in the inventory.
QCoro::Task<> MinimarketProductListScreen::_restore(Product product) {
    QPointer<MinimarketProductListScreen> self(this);
    MinimarketProductController& products = _products;
    QCoro::Task<bool> restoring = products.restore(product);
    const bool restored = co_await restoring;
    if (!self) {
        co_return;
    }
    // Tested before lastRestored is read, because that describes a restore that succeeded.
    if (!restored) {
        notices().show(failureSentence(products.failure()), NoticeKind::failure);
    } else if (const std::optional<Product>& holder = products.lastRestored()->codeHolder) {
        // Another product took the code while this one was archived. The code shown comes from the
        // copy held since before the restore, and a holder can only exist when that copy had a
        // code, so it is read without a test.
        notices().show(QStringLiteral("\"%1\" está de vuelta, sin código: el código %2 lo usa ahora \"%3\".")
                           .arg(product.name(), product.code()->value(), holder->name()),
                       NoticeKind::neutral);
    } else {
        notices().show(QStringLiteral("\"%1\" está de vuelta en el inventario.").arg(product.name()),
                       NoticeKind::success);
    }
}

// The dialog stays open while the stock is being stored. Its submitted signal starts
// _storeAdjustment, which tells it the outcome, and this task goes on only when the dialog ends,
// with an adjustment if one was stored and with nothing if it was dismissed.
QCoro::Task<> MinimarketProductListScreen::_adjustStock(Product product) {
    QPointer<MinimarketProductListScreen> self(this);
    auto* dialog = new StockAdjustmentDialog(product, this);
    // Started, not awaited: the dialog is told the outcome, and it is the dialog that is awaited here.
    connect(dialog, &StockAdjustmentDialog::submitted, this,
            [this, dialog, product](const StockAdjustment& adjustment) {
                runDetached(_storeAdjustment(dialog, product, adjustment), notices());
            });
    const std::optional<StockAdjustment> adjustment = co_await showDialog(dialog);
    if (!self || !adjustment) {
        co_return;
    }
    notices().show(QStringLiteral("Stock ajustado"), NoticeKind::success);
}

// The product and the adjustment are taken by value because the signal passes a reference that
// need not last beyond the first wait. The dialog comes as a QPointer because it can be closed
// while the store works.
QCoro::Task<> MinimarketProductListScreen::_storeAdjustment(QPointer<StockAdjustmentDialog> dialog,
                                                            Product product, StockAdjustment adjustment) {
    QPointer<MinimarketProductListScreen> self(this);
    MinimarketProductController& products = _products;
    // The call is made apart from the co_await: g++ 12 can destroy an argument made inside a co_await
    // expression twice.
    QCoro::Task<bool> adjusting = products.adjustStock({
        .product = product,
        .delta = adjustment.delta,
        .reason = adjustment.reason,
        .note = adjustment.note,
    });
    const bool stored = co_await adjusting;
    // Two separate lives are checked: the screen, and the dialog that waits for the answer.
    if (!self || !dialog) {
        co_return;
    }
    if (stored) {
        // Hands the same adjustment back to the dialog, which lets _adjustStock receive it as the
        // result and show the success notice. No notice is shown here, so the person is told once.
        dialog->acceptStored(adjustment);
    } else {
        // A refusal is told inside the dialog and not in a notice, next to the values that were
        // refused.
        dialog->refuse(products.failure() ? failureSentence(products.failure())
                                          : QStringLiteral("No se pudo ajustar stock"));
    }
}
