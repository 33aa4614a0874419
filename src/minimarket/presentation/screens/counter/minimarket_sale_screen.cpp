#include "minimarket/presentation/screens/counter/minimarket_sale_screen.h"

#include "minimarket/domain/scale_label.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/controllers/raised_flag.h"
#include "minimarket/presentation/controllers/scale_label_settings.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/counter/custom_amount_dialog.h"
#include "minimarket/presentation/screens/counter/kilogram_dialog.h"
#include "minimarket/presentation/screens/counter/sale_cart_panel.h"
#include "minimarket/presentation/screens/counter/sale_product_delegate.h"
#include "minimarket/presentation/screens/counter/units_dialog.h"
#include "minimarket/presentation/screens/till/ensure_till_open.h"
#include "screens/components/barcode_scanner_sheet.h"
#include "screens/components/list_screen_body.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

// A label at the left end and a value at the right end of one row; an emphasised row shows both larger
// and in the heaviest weight, so that the amount to charge stands out.
class MinimarketSaleScreen::SummaryRow : public QWidget {
public:
    SummaryRow(const QString& name, bool emphasised) {
        setObjectName(name + QStringLiteral("Row"));
        _label = new QLabel(this);
        _label->setObjectName(name + QStringLiteral("Label"));
        _value = new QLabel(this);
        _value->setObjectName(name + QStringLiteral("Value"));
        _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* label : {_label, _value}) {
            label->setTextFormat(Qt::PlainText);
            if (emphasised) {
                label->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 900; }"));
            } else {
                theme::setTextStyle(label, theme::TextStyle::body);
            }
        }
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(_label);
        layout->addStretch(1);
        layout->addWidget(_value);
    }

    void setLabel(const QString& text) { _label->setText(text); }
    void setValue(const QString& text) { _value->setText(text); }

private:
    QLabel* _label;
    QLabel* _value;
};

namespace {

struct PaymentSegment {
    PaymentMethod method;
    const char* objectName;
    QString text;
};

const PaymentSegment paymentSegments[] = {
    {PaymentMethod::cash, "cashSegment", QStringLiteral("Efectivo")},
    {PaymentMethod::card, "cardSegment", QStringLiteral("Tarjeta")},
    {PaymentMethod::transfer, "transferSegment", QStringLiteral("Transfer")},
};

QString segmentStyleSheet(const theme::ColorScheme& c) {
    return QStringLiteral(
               "QPushButton[segment] { border: 1px solid %1; border-radius: 0; min-height: 40px; padding: 0 "
               "12px;"
               " background: transparent; color: %2; }"
               "QPushButton[segment]:hover { background: %5; }"
               "QPushButton[segment]:checked { background: %3; color: %4; }"
               "QPushButton[segment=\"first\"] { border-top-left-radius: 20px; border-bottom-left-radius: "
               "20px; }"
               "QPushButton[segment=\"middle\"], QPushButton[segment=\"last\"] { border-left: none; }"
               "QPushButton[segment=\"last\"] { border-top-right-radius: 20px; border-bottom-right-radius: "
               "20px; }")
        .arg(c.outline.name(), c.onSurface.name(), c.secondaryContainer.name(), c.onSecondaryContainer.name(),
             theme::rgba(c.onSurface, 0.08));
}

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
    connect(clearCart, &QAction::triggered, this, [this] {
        _sales.clearCart();
        _focusSearch();
    });
    addTitleAction(clearCart);

    // Payment selector.
    auto* segments = new QWidget();
    segments->setObjectName(QStringLiteral("paymentSelector"));
    segments->setStyleSheet(segmentStyleSheet(colors));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(16, 4, 16, 12);
    segmentRow->setSpacing(0);
    auto* segmentGroup = new QButtonGroup(this);
    segmentGroup->setExclusive(true);
    for (std::size_t i = 0; i < std::size(paymentSegments); ++i) {
        const PaymentSegment& segment = paymentSegments[i];
        auto* button = new QPushButton(segment.text);
        button->setObjectName(QString::fromLatin1(segment.objectName));
        button->setCheckable(true);
        button->setChecked(segment.method == _paymentMethod);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        button->setProperty("segment", i == 0                                ? "first"
                                       : i + 1 == std::size(paymentSegments) ? "last"
                                                                             : "middle");
        segmentGroup->addButton(button, static_cast<int>(i));
        segmentRow->addWidget(button, 1);
    }
    connect(segmentGroup, &QButtonGroup::idClicked, this, [this](int id) {
        _setPaymentMethod(paymentSegments[id].method);
        _focusSearch();
    });

    // Left half: search and products.
    _searchField = new QLineEdit();
    _searchField->setObjectName(QStringLiteral("searchField"));
    _searchField->setPlaceholderText(QStringLiteral("Buscar nombre o código"));
    _searchField->addAction(icons::icon("search", colors.onSurfaceVariant), QLineEdit::LeadingPosition);
    QAction* scan = _searchField->addAction(icons::icon("qr_code_scanner", colors.onSurfaceVariant),
                                            QLineEdit::TrailingPosition);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setToolTip(QStringLiteral("Escanear código"));
    // Started, not awaited: the scan owns its flow and checks that the screen is still there.
    connect(scan, &QAction::triggered, this, [this] { runDetached(_scan(), notices()); });
    connect(_searchField, &QLineEdit::returnPressed, this, &MinimarketSaleScreen::_takeTypedCode);
    _searchField->installEventFilter(this);

    _productModel = new ProductListModel(this);
    // A count typed before a "*" is no part of the search.
    connect(_searchField, &QLineEdit::textChanged, _productModel,
            [this](const QString& text) { _productModel->setQuery(splitTypedCount(text).rest); });
    connect(_productModel, &QAbstractItemModel::modelReset, this, &MinimarketSaleScreen::_refreshMatches);

    _productList = rowListView(_productModel, new SaleProductDelegate(), "productList");
    _productList->viewport()->setCursor(Qt::PointingHandCursor);
    // The keyboard stays in the search field; Down and Up move the highlight through the list.
    _productList->setFocusPolicy(Qt::NoFocus);
    connect(_productList, &QListView::clicked, this,
            [this](const QModelIndex& index) { _pick(_productModel->productAt(index.row())); });

    _noMatchesLabel = centredMessage(QStringLiteral("Sin coincidencias."), "noMatchesLabel");

    _productArea = new QStackedWidget();
    _productArea->setObjectName(QStringLiteral("productArea"));
    _productArea->addWidget(_productList);
    _productArea->addWidget(_noMatchesLabel);

    _productPane = new QWidget();
    _productPane->setObjectName(QStringLiteral("productPane"));
    _productPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* leftColumn = new QVBoxLayout(_productPane);
    leftColumn->setContentsMargins(16, 0, 8, 0);
    leftColumn->setSpacing(8);
    leftColumn->addWidget(_searchField);
    leftColumn->addWidget(_productArea, 1);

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

    // Totals and the charge.
    _exactTotalRow = new SummaryRow(QStringLiteral("exactTotal"), false);
    _exactTotalRow->setLabel(QStringLiteral("Total exacto"));
    _roundingRow = new SummaryRow(QStringLiteral("rounding"), false);
    _roundingRow->setLabel(QStringLiteral("Redondeo efectivo"));
    _chargeTotalRow = new SummaryRow(QStringLiteral("chargeTotal"), true);

    _receivedField = new QLineEdit();
    _receivedField->setObjectName(QStringLiteral("receivedField"));
    _receivedField->setInputMethodHints(Qt::ImhDigitsOnly);
    _receivedField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _receivedField->setMinimumWidth(140);
    _receivedField->setMaximumWidth(220);
    connect(_receivedField, &QLineEdit::textChanged, this, &MinimarketSaleScreen::_refreshChange);
    auto* receivedLabel = new QLabel(QStringLiteral("Monto recibido (opcional)"));
    receivedLabel->setObjectName(QStringLiteral("receivedLabel"));
    receivedLabel->setBuddy(_receivedField);
    theme::setTextStyle(receivedLabel, theme::TextStyle::body);
    // The label stays readable once an amount is typed, which a placeholder would not.
    _receivedRow = new QWidget();
    _receivedRow->setObjectName(QStringLiteral("receivedRow"));
    auto* receivedLayout = new QHBoxLayout(_receivedRow);
    receivedLayout->setContentsMargins(0, 0, 0, 0);
    receivedLayout->addWidget(receivedLabel);
    receivedLayout->addStretch(1);
    receivedLayout->addWidget(_receivedField, 1);

    // What to give back, as it is typed; or that what was typed is not read as an amount at all.
    _changeRow = new SummaryRow(QStringLiteral("change"), false);
    _changeRow->setLabel(QStringLiteral("Vuelto"));
    _receivedNoteLabel = new QLabel();
    _receivedNoteLabel->setObjectName(QStringLiteral("receivedNoteLabel"));
    _receivedNoteLabel->setTextFormat(Qt::PlainText);
    _receivedNoteLabel->setWordWrap(true);
    theme::setTextStyle(_receivedNoteLabel, theme::TextStyle::error);

    _chargeButton = new QPushButton();
    _chargeButton->setObjectName(QStringLiteral("chargeButton"));
    _chargeButton->setIcon(icons::icon("payments", colors.onPrimary, colors.disabledContent()));
    _chargeButton->setIconSize(QSize(20, 20));
    _chargeButton->setCursor(Qt::PointingHandCursor);
    _chargeButton->setFocusPolicy(Qt::TabFocus);
    _chargeButton->setMinimumHeight(48);
    theme::setButtonRole(_chargeButton, theme::ButtonRole::filled);
    // Started, not awaited: the button stays disabled until the charge ends.
    connect(_chargeButton, &QPushButton::clicked, this, [this] { runDetached(_charge(), notices()); });

    auto* summary = new QWidget();
    summary->setObjectName(QStringLiteral("saleSummary"));
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(16, 8, 16, 16);
    summaryColumn->setSpacing(4);
    summaryColumn->addWidget(_exactTotalRow);
    summaryColumn->addWidget(_roundingRow);
    summaryColumn->addWidget(_chargeTotalRow);
    summaryColumn->addSpacing(4);
    summaryColumn->addWidget(_receivedRow);
    summaryColumn->addWidget(_changeRow);
    summaryColumn->addWidget(_receivedNoteLabel);
    summaryColumn->addSpacing(4);
    summaryColumn->addWidget(_chargeButton);
    // A notice floats above the charge, never over it.
    notices().keepClear(summary);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(segments);
    layout->addLayout(_workArea, 1);
    layout->addWidget(divider(QFrame::HLine));
    layout->addWidget(summary);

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
}

void MinimarketSaleScreen::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    _arrangeForWidth();
}

bool MinimarketSaleScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _searchField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            _moveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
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
    // A USB scanner types into whatever has the focus.
    _searchField->setFocus(Qt::OtherFocusReason);
}

void MinimarketSaleScreen::_refreshProducts() {
    _productModel->setProducts(_products.products());
}

void MinimarketSaleScreen::_refreshMatches() {
    _productArea->setCurrentWidget(_productModel->rowCount() == 0 ? static_cast<QWidget*>(_noMatchesLabel)
                                                                  : _productList);
}

void MinimarketSaleScreen::_moveHighlight(int step) {
    const int rows = _productModel->rowCount();
    // A tapped row is current without being highlighted: the highlight starts from the field.
    const int row = _highlightedProduct() ? _productList->currentIndex().row() + step : (step > 0 ? 0 : -1);
    QItemSelectionModel* selection = _productList->selectionModel();
    if (row < 0 || rows == 0) {
        selection->clear();
        return;
    }
    const QModelIndex next = _productModel->index(std::min(row, rows - 1));
    selection->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    _productList->scrollTo(next);
}

std::optional<Product> MinimarketSaleScreen::_highlightedProduct() const {
    const QModelIndex current = _productList->currentIndex();
    if (!current.isValid() || !_productList->selectionModel()->isSelected(current)) {
        return std::nullopt;
    }
    return _productModel->productAt(current.row());
}

void MinimarketSaleScreen::_refreshCart() {
    _cartPanel->refresh();
    _refreshTotals();
}

void MinimarketSaleScreen::_refreshTotals() {
    const bool cash = _paymentMethod == PaymentMethod::cash;
    const std::int64_t gross = _sales.grossTotalPesos();
    const std::int64_t toCharge = cash ? cashRoundedTotal(gross) : gross;
    const std::int64_t rounding = toCharge - gross;

    _exactTotalRow->setValue(formatClp(gross));
    _roundingRow->setValue(rounding > 0 ? QStringLiteral("+") + formatClp(rounding) : formatClp(rounding));
    _roundingRow->setVisible(cash && rounding != 0);
    _chargeTotalRow->setLabel(cash ? QStringLiteral("Total efectivo") : QStringLiteral("Total a cobrar"));
    _chargeTotalRow->setValue(formatClp(toCharge));
    // What was typed stays while the screen is open; it counts only for a cash charge.
    _receivedRow->setVisible(cash);
    _chargeButton->setText(QStringLiteral("Cobrar ") + formatClp(toCharge));
    _chargeButton->setEnabled(_sales.hasLines() && !_charging);
    _refreshChange();
}

void MinimarketSaleScreen::_refreshChange() {
    const bool cash = _paymentMethod == PaymentMethod::cash;
    const QString typed = _receivedField->text().trimmed();
    const TypedNumber received = readTypedPesos(typed);
    const std::int64_t cashTotal = cashRoundedTotal(_sales.grossTotalPesos());
    // A cash total is never negative, so nothing received never covers it.
    const std::int64_t given = received.value.value_or(-1);
    const bool change = cash && _sales.hasLines() && given >= cashTotal;
    if (change) {
        _changeRow->setValue(formatClp(given - cashTotal));
    }
    _changeRow->setVisible(change);
    // What was typed and is no amount goes unsaid with the sale; an amount beyond the limit stops it.
    if (received.beyondLimit) {
        _receivedNoteLabel->setText(pesosLimitText());
    } else {
        _receivedNoteLabel->setText(
            QStringLiteral("Monto no reconocido (solo números, sin puntos): la venta se guardará sin él."));
    }
    _receivedNoteLabel->setVisible(cash && !typed.isEmpty() && !received.value);
}

void MinimarketSaleScreen::_setCharging(bool charging) {
    _charging = charging;
    _refreshTotals();
}

void MinimarketSaleScreen::_setPaymentMethod(PaymentMethod method) {
    _paymentMethod = method;
    _refreshTotals();
}

bool MinimarketSaleScreen::_pick(const Product& product) {
    const CountedText typed = splitTypedCount(_searchField->text());
    if (typed.refused) {
        notices().show(countLimitText(), NoticeKind::failure);
        _focusSearch();
        return false;
    }
    if (typed.count && product.type() == ProductType::weighed) {
        notices().show(QStringLiteral("%1 se vende por kilo: se pesa, sin *.").arg(product.name()),
                       NoticeKind::failure);
        _focusSearch();
        return false;
    }
    if (typed.count) {
        _searchField->clear();
    }
    // Started, not awaited: a weighed product waits for its dialog.
    runDetached(_addProduct(product, typed.count.value_or(1)), notices());
    return true;
}

QCoro::Task<> MinimarketSaleScreen::_addProduct(Product product, std::int64_t units) {
    if (product.type() != ProductType::weighed) {
        _sales.addProduct(product, units);
        _focusSearch();
        co_return;
    }
    QPointer<MinimarketSaleScreen> self(this);
    const std::optional<std::int64_t> grams = co_await showDialog(new KilogramDialog(product.name(), this));
    if (!self) {
        co_return;
    }
    if (grams) {
        _sales.addProduct(product, *grams);
    }
    _focusSearch();
}

QCoro::Task<> MinimarketSaleScreen::_addCustomLine() {
    QPointer<MinimarketSaleScreen> self(this);
    const std::optional<CustomAmount> amount = co_await showDialog(new CustomAmountDialog(this));
    if (!self) {
        co_return;
    }
    if (amount) {
        _sales.addCustomLine(amount->label, amount->amountPesos);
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
        if (const std::optional<Product> product = _productWithCode(*code)) {
            co_await _addProduct(*product, 1);
        } else {
            _showCodeNotFound(*code);
        }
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
    if (quantity) {
        // A line taken out of the cart meanwhile changes nothing.
        _sales.setProductLineQuantity(*line, *quantity);
    }
    _focusSearch();
}

void MinimarketSaleScreen::_takeTypedCode() {
    const QString code = splitTypedCount(_searchField->text()).rest.trimmed();
    std::optional<Product> product = _highlightedProduct();
    if (!product && !code.isEmpty()) {
        product = _productWithCode(code);
        if (!product && _takeScaleLabel(code)) {
            return;
        }
        if (!product && _productModel->rowCount() == 1) {
            product = _productModel->productAt(0);
        }
    }
    if (product) {
        if (_pick(*product)) {
            // Emptied at once, so that the next scan starts clean even while a weight is being asked for.
            _searchField->clear();
            _productList->selectionModel()->clear();
        }
    } else if (!code.isEmpty()) {
        _showCodeNotFound(code);
    }
}

bool MinimarketSaleScreen::_takeScaleLabel(const QString& code) {
    const std::optional<ScaleLabel> label = readScaleLabel(code, readScaleLabelLayout());
    if (!label) {
        return false;
    }
    _searchField->clear();
    _focusSearch();
    std::optional<Product> product;
    for (const Product& listed : _products.products()) {
        if (listed.type() == ProductType::weighed && listed.code() &&
            listed.code()->value() == label->itemCode) {
            product = listed;
            break;
        }
    }
    if (!product) {
        notices().show(QStringLiteral("Etiqueta de balanza: producto %1 no encontrado.").arg(label->itemCode),
                       NoticeKind::failure);
        return true;
    }
    const std::optional<std::int64_t> grams = label->kind == ScaleLabelKind::weight
                                                  ? std::optional<std::int64_t>(label->value)
                                                  : gramsForPrice(label->value, product->salePrice().pesos);
    if (!grams || *grams <= 0) {
        notices().show(
            QStringLiteral("La etiqueta de balanza de %1 marca 0 g: pésalo de nuevo.").arg(product->name()),
            NoticeKind::failure);
        return true;
    }
    try {
        _sales.addProduct(*product, *grams);
    } catch (...) {
        notices().show(failureSentence(std::current_exception()), NoticeKind::failure);
    }
    return true;
}

std::optional<Product> MinimarketSaleScreen::_productWithCode(const QString& code) const {
    for (const Product& product : _products.products()) {
        if (product.code() && product.code()->value() == code) {
            return product;
        }
    }
    return std::nullopt;
}

void MinimarketSaleScreen::_showCodeNotFound(const QString& code) {
    _searchField->setText(code);
    // The list stays filtered by the code, and the next scan replaces it instead of running on after it.
    _searchField->selectAll();
    notices().show(QStringLiteral("Código ") + code + QStringLiteral(" no encontrado."));
}

QCoro::Task<> MinimarketSaleScreen::_charge() {
    if (_charging || !_sales.hasLines()) {
        co_return;
    }
    const PaymentMethod method = _paymentMethod;
    std::optional<std::int64_t> received;
    if (method == PaymentMethod::cash && !_receivedField->text().trimmed().isEmpty()) {
        // Text that is no whole number (10.000, with its thousands separator) counts as nothing received.
        const TypedNumber typed = readTypedPesos(_receivedField->text());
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
    const RaisedFlag charging(*this, [this](bool raised) { _setCharging(raised); });
    // The till: with it closed, the float is asked for first, in one dialog, and the charge follows.
    QCoro::Task<bool> tillOpening = ensureTillOpen(this, QStringLiteral("Abrir y cobrar"));
    const bool tillOpen = co_await tillOpening;
    if (!self || !tillOpen) {
        co_return;
    }
    const bool sold = co_await sales.finalize(method, received);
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
    // The list shows the lowered stock by the time the screen below looks at it.
    co_await products.load();
    if (!self) {
        co_return;
    }
    notices().show(QStringLiteral("Venta realizada"), NoticeKind::success);
    navigator().close(this);
}
