#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/controllers/raised_flag.h"
#include "minimarket/presentation/controllers/scale_label_settings.h"
#include "minimarket/presentation/counter/cart_change_sentence.h"
#include "minimarket/presentation/counter/counter_entry.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/counter/custom_amount_dialog.h"
#include "minimarket/presentation/screens/counter/kilogram_dialog.h"
#include "minimarket/presentation/screens/counter/payment_selector.h"
#include "minimarket/presentation/screens/counter/sale_cart_panel.h"
#include "minimarket/presentation/screens/counter/sale_charge_panel.h"
#include "minimarket/presentation/screens/counter/sale_done_banner.h"
#include "minimarket/presentation/screens/counter/sale_product_pane.h"
#include "minimarket/presentation/screens/counter/scan_burst_filter.h"
#include "minimarket/presentation/screens/counter/units_dialog.h"
#include "minimarket/presentation/screens/receipts/receipt_printing.h"
#include "minimarket/presentation/screens/till/ensure_till_open.h"
#include "screens/components/barcode_scanner_sheet.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

void setDividerShape(QFrame* line, QFrame::Shape shape) {
    line->setFrameShape(shape);
    line->setFixedSize(shape == QFrame::VLine ? QSize(1, QWIDGETSIZE_MAX) : QSize(QWIDGETSIZE_MAX, 1));
}

QFrame* divider(QFrame::Shape shape) {
    auto* line = new QFrame();
    line->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }")
                            .arg(theme::colors().outlineVariant.name()));
    setDividerShape(line, shape);
    return line;
}

} // namespace

MinimarketSaleScreen::MinimarketSaleScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _sales(registry().get<MinimarketSalesController>())
    , _products(registry().get<MinimarketProductController>()) {
    setObjectName(QStringLiteral("minimarketSaleScreen"));
    setTitle(QStringLiteral("Nueva venta"));
    const theme::ColorScheme& colors = theme::colors();

    auto* clearCart =
        new QAction(icons::icon("remove_shopping_cart", colors.onSurfaceVariant), QString(), this);
    clearCart->setObjectName(QStringLiteral("clearCartButton"));
    clearCart->setToolTip(QStringLiteral("Vaciar carrito"));
    connect(clearCart, &QAction::triggered, this, [this] {
        _sales.clearCart();
        _focusSearch();
    });
    addTitleAction(clearCart);

    _paymentSelector = new PaymentSelector();
    connect(_paymentSelector, &PaymentSelector::methodChosen, this, [this](PaymentMethod method) {
        _chargePanel->setPaymentMethod(method);
        _focusSearch();
    });

    // Left half: search and products.
    _productPane = new SaleProductPane();
    _productPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Started, not awaited: the scan owns its flow and checks that the screen is still there.
    connect(_productPane, &SaleProductPane::scanRequested, this, [this] { runDetached(_scan(), notices()); });
    connect(_productPane, &SaleProductPane::entered, this, &MinimarketSaleScreen::_takeTypedCode);
    connect(_productPane, &SaleProductPane::productTapped, this, [this](const Product& product) {
        _act(_entryReader().pick(_productPane->text(), product), true);
    });

    // Right half, or lower half: the cart.
    _cartPanel = new CartPanel(_sales);
    _cartPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Started, not awaited: the dialog's answer arrives later.
    connect(_cartPanel, &CartPanel::addAmountRequested, this,
            [this] { runDetached(_addCustomLine(), notices()); });
    connect(_cartPanel, &CartPanel::lineRemoved, this, &MinimarketSaleScreen::_focusSearch);
    // Started, not awaited: the dialog's answer arrives later.
    connect(_cartPanel, &CartPanel::quantityChangeRequested, this,
            [this](std::shared_ptr<CartProductLine> line) {
                runDetached(_changeQuantity(std::move(line)), notices());
            });

    _workDivider = divider(QFrame::VLine);
    _workArea = new QBoxLayout(QBoxLayout::LeftToRight);
    _workArea->setContentsMargins(0, 0, 0, 0);
    _workArea->setSpacing(0);
    _workArea->addWidget(_productPane, 1);
    _workArea->addWidget(_workDivider);
    _workArea->addWidget(_cartPanel, 1);

    _chargePanel = new SaleChargePanel(_sales);
    // Started, not awaited: the button stays disabled until the charge ends.
    connect(_chargePanel, &SaleChargePanel::chargeRequested, this,
            [this] { runDetached(_charge(), notices()); });
    // A notice floats above the charge, never over it.
    notices().keepClear(_chargePanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_paymentSelector);
    layout->addLayout(_workArea, 1);
    layout->addWidget(divider(QFrame::HLine));
    layout->addWidget(_chargePanel);

    auto* bursts = new ScanBurstFilter(this, _productPane->searchField());
    connect(bursts, &ScanBurstFilter::scanned, this, &MinimarketSaleScreen::_takeScannedCode);

    connect(&_products, &MinimarketProductController::changed, this, &MinimarketSaleScreen::_refreshProducts);
    connect(&_sales, &MinimarketSalesController::changed, this, &MinimarketSaleScreen::_refreshCart);
    _refreshProducts();
    _refreshCart();
    _arrangeForWidth();
}

void MinimarketSaleScreen::firstFrameShown() {
    // Started, not awaited: the list follows the model's changed().
    runDetached(_products.load(), notices());
}

void MinimarketSaleScreen::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    _focusSearch();
    _tellCartChanges();
}

void MinimarketSaleScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    _arrangeForWidth();
}

void MinimarketSaleScreen::_arrangeForWidth() {
    const bool sideBySide = width() >= sideBySideWidth;
    const QBoxLayout::Direction direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_workArea->direction() == direction) {
        return;
    }
    _workArea->setDirection(direction);
    setDividerShape(_workDivider, sideBySide ? QFrame::VLine : QFrame::HLine);
    _productPane->layout()->setContentsMargins(16, 0, sideBySide ? 8 : 16, sideBySide ? 0 : 8);
    // Stacked, the products take a little more: their pane holds the search field as well.
    _workArea->setStretchFactor(_productPane, sideBySide ? 1 : 3);
    _workArea->setStretchFactor(_cartPanel, sideBySide ? 1 : 2);
}

void MinimarketSaleScreen::_focusSearch() {
    // A session without a window manager gives the window no activation back when a dialog (the float, a
    // free amount) closes, and the window's shortcuts (Escape) wait for it.
    if (QApplication::activeModalWidget() == nullptr && !window()->isActiveWindow()) {
        window()->activateWindow();
    }
    // A USB scanner types into whatever has the focus.
    _productPane->searchField()->setFocus(Qt::OtherFocusReason);
}

void MinimarketSaleScreen::_refreshProducts() {
    _productPane->setProducts(_products.products());
}

void MinimarketSaleScreen::_refreshCart() {
    _cartPanel->refresh();
    _chargePanel->refresh();
    // The banner of the last sale stays until the next customer's first product.
    if (_sales.hasLines()) {
        _chargePanel->banner()->hide();
    }
    _tellCartChanges();
}

void MinimarketSaleScreen::_tellCartChanges() {
    // Kept by the model until the counter is there to tell them.
    if (!isVisible()) {
        return;
    }
    const std::vector<CartLineChange> changes = _sales.takeCartChanges();
    if (!changes.empty()) {
        notices().show(cartChangeSentences(changes));
    }
}

CounterEntryReader MinimarketSaleScreen::_entryReader() const {
    return CounterEntryReader(_products.products(), readScaleLabelLayout());
}

void MinimarketSaleScreen::_takeTypedCode() {
    _act(_entryReader().enter(_productPane->text(), _productPane->highlighted(), _productPane->onlyListed()),
         true);
}

void MinimarketSaleScreen::_takeScannedCode(const QString& code) {
    _act(_entryReader().scan(code), false);
}

void MinimarketSaleScreen::_act(const CounterEntry& entry, bool fromSearch) {
    switch (entry.action) {
    case CounterEntry::Action::none:
        return;
    case CounterEntry::Action::refuse:
        _refuse(entry.message);
        return;
    case CounterEntry::Action::codeNotFound:
        _showCodeNotFound(entry.code);
        return;
    case CounterEntry::Action::add:
        if (fromSearch && entry.usesUpText) {
            // Emptied at once, so that the next scan starts clean even while a weight is being asked for.
            _productPane->clearEntry();
        }
        // Started, not awaited: a weighed product waits for its dialog.
        runDetached(_addProduct(*entry.product, entry.quantity), notices());
        return;
    }
}

void MinimarketSaleScreen::_refuse(const QString& sentence) {
    notices().show(sentence, NoticeKind::failure);
    _productPane->selectEntry();
}

QCoro::Task<> MinimarketSaleScreen::_addProduct(Product product, std::optional<std::int64_t> quantity) {
    QPointer<MinimarketSaleScreen> self(this);
    if (!quantity) {
        quantity = co_await showDialog(new KilogramDialog(product.name(), this));
        if (!self) {
            co_return;
        }
    }
    if (quantity && !_sales.addProduct(product, *quantity)) {
        notices().show(failureSentence(_sales.failure()), NoticeKind::failure);
    }
    _focusSearch();
}

QCoro::Task<> MinimarketSaleScreen::_addCustomLine() {
    QPointer<MinimarketSaleScreen> self(this);
    const std::optional<CustomAmount> amount = co_await showDialog(new CustomAmountDialog(this));
    if (!self) {
        co_return;
    }
    if (amount && !_sales.addCustomLine(amount->label, amount->amountPesos)) {
        notices().show(failureSentence(_sales.failure()), NoticeKind::failure);
    }
    _focusSearch();
}

QCoro::Task<> MinimarketSaleScreen::_scan() {
    QPointer<MinimarketSaleScreen> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<QString> code = co_await showBarcodeScannerSheet(this);
        if (!self || !code) {
            co_return;
        }
        _act(_entryReader().scan(*code), false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        notices().show(QStringLiteral("No se pudo abrir el escáner: ") + failureSentence(failure),
                       NoticeKind::failure);
    }
}

QCoro::Task<> MinimarketSaleScreen::_changeQuantity(std::shared_ptr<CartProductLine> line) {
    QPointer<MinimarketSaleScreen> self(this);
    const Product& product = line->product();
    std::optional<std::int64_t> quantity;
    if (product.type() == ProductType::weighed) {
        quantity = co_await showDialog(new KilogramDialog(product.name(), this, line->quantity()));
    } else {
        quantity = co_await showDialog(new UnitsDialog(product.name(), line->quantity(), this));
    }
    if (!self) {
        co_return;
    }
    // A line taken out of the cart meanwhile changes nothing.
    if (quantity && !_sales.setProductLineQuantity(*line, *quantity)) {
        notices().show(failureSentence(_sales.failure()), NoticeKind::failure);
    }
    _focusSearch();
}

void MinimarketSaleScreen::_showCodeNotFound(const QString& code) {
    // The list stays filtered by the code, and the next scan replaces it instead of running on after it.
    _productPane->selectEntry(code);
    notices().show(QStringLiteral("Código ") + code + QStringLiteral(" no encontrado."));
}

QCoro::Task<> MinimarketSaleScreen::_charge() {
    if (_charging || !_sales.hasLines()) {
        co_return;
    }
    if (const auto archived = _sales.archivedLines(); !archived.empty()) {
        notices().show(archivedLineSentence(archived.front()->product()), NoticeKind::failure);
        co_return;
    }
    const PaymentMethod method = _paymentSelector->method();
    // The amount on the button is the only amount this charge may store.
    const std::int64_t shownTotal = _chargePanel->shownTotalPesos();
    std::optional<std::int64_t> received;
    if (method == PaymentMethod::cash && !_chargePanel->receivedText().trimmed().isEmpty()) {
        // Text that is no whole number (10.000, with its thousands separator) counts as nothing received.
        const TypedNumber typed = readTypedPesos(_chargePanel->receivedText());
        if (typed.beyondLimit) {
            notices().show(QStringLiteral("El monto recibido no puede superar ") + formatClp(maxTypedPesos),
                           NoticeKind::failure);
            co_return;
        }
        received = typed.value;
    }

    QPointer<MinimarketSaleScreen> self(this);
    MinimarketSalesController& sales = _sales;
    MinimarketProductController& products = _products;
    // Lowered on every way out, a failure included, so that "Cobrar" comes back for the cart.
    const RaisedFlag charging(*this, [this](bool raised) {
        _charging = raised;
        _chargePanel->setCharging(raised);
    });
    // The till: with it closed, the float is asked for first, in one dialog, and the charge follows.
    QCoro::Task<bool> tillOpening = ensureTillOpen(this, QStringLiteral("Abrir y cobrar"));
    const bool tillOpen = co_await tillOpening;
    if (!self || !tillOpen) {
        co_return;
    }
    const bool sold = co_await sales.finalize(method, received, shownTotal);
    if (!self) {
        co_return;
    }
    if (!sold) {
        _focusSearch();
        notices().show(sales.failure() ? failureSentence(sales.failure())
                                       : QStringLiteral("No se pudo vender"),
                       NoticeKind::failure);
        co_return;
    }
    // Ready for the next customer at once: a scan made now reaches the search field.
    _paymentSelector->setMethod(PaymentMethod::cash);
    _chargePanel->setPaymentMethod(PaymentMethod::cash);
    _chargePanel->clearReceived();
    _chargePanel->banner()->showSale(shownTotal,
                                     received ? std::optional(*received - shownTotal) : std::nullopt);
    _offerReceipt();
    _focusSearch();
    // The list shows the lowered stock.
    co_await products.load();
}

void MinimarketSaleScreen::_offerReceipt() {
    ReceiptService& receipts = registry().get<ReceiptService>();
    const Sale sale = *_sales.lastSale();
    QPushButton* print = nullptr;
    // The receipt, printed or offered, after the sale is stored and without holding the counter. A
    // receipt printed from the banner is a reprint: the drawer opened, or not, with the sale.
    if (receiptAfterSale(receipts, notices(), sale)) {
        print = new QPushButton(QStringLiteral("Imprimir"));
        print->setObjectName(QStringLiteral("printReceiptButton"));
        QPointer<ReceiptService> service(&receipts);
        QPointer<Notices> shownOn(&notices());
        connect(print, &QPushButton::clicked, this, [service, shownOn, sale] {
            if (service && shownOn) {
                printReceiptInBackground(*service, *shownOn, sale, ReceiptOccasion::reprint);
            }
        });
    }
    _chargePanel->banner()->setAction(print);
}
