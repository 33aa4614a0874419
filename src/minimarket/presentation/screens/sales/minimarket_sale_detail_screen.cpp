/*
 * Lays out a sale as a scrolling page and runs its cancellation. The constructor builds the
 * widgets once from _sale, and the small functions above it make the labels, rows and banner. The
 * cancel button starts _cancelSale, a coroutine that goes through till, stock question,
 * cancellation and product reload in that order, stopping at the first step that is refused or
 * fails. Because the screen can be destroyed while the coroutine is suspended, it checks a guarded
 * pointer after each wait. saleDetailScreen is the way in from a sale summary: it reads the full
 * sale first and builds a screen only if that succeeds.
 */
#include "minimarket/presentation/screens/sales/minimarket_sale_detail_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/formatters/payment_method_label.h"
#include "minimarket/presentation/formatters/sale_number.h"
#include "minimarket/presentation/screens/receipts/receipt_printing.h"
#include "minimarket/presentation/screens/sales/sale_cancellation_dialog.h"
#include "minimarket/presentation/screens/till/ensure_till_open.h"
#include "screens/components/scrolled_page.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The format is forced to plain text because QLabel otherwise guesses, and a product label
// containing something like "<b>" would be rendered as markup.
QLabel* plainLabel(const QString& text, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label at the left end in grey and a value at the right end in medium weight.
QWidget* summaryRow(const QString& name, const QString& label, const QString& value) {
    // The name is a prefix for three object names: "date" gives dateRow, dateLabel and dateValue.
    // Two rows with the same prefix could not be told apart by name.
    auto* row = new QWidget();
    row->setObjectName(name + QStringLiteral("Row"));
    QLabel* labelText = plainLabel(label, name + QStringLiteral("Label"));
    theme::setTextStyle(labelText, theme::TextStyle::bodyMuted);
    QLabel* valueText = plainLabel(value, name + QStringLiteral("Value"));
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueText->setStyleSheet(QStringLiteral("QLabel { font-size: 15px; font-weight: 500; }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(labelText);
    layout->addStretch(1);
    layout->addWidget(valueText);
    return row;
}

QWidget* cancelledBanner() {
    const theme::ColorScheme& c = theme::colors();
    auto* banner = new QFrame();
    banner->setObjectName(QStringLiteral("cancelledBanner"));
    // The rule is tied to the object name because QLabel derives from QFrame: a bare QFrame
    // selector would give the icon and text inside the banner the same background and corners.
    banner->setStyleSheet(QStringLiteral("QFrame#cancelledBanner { background: %1; border-radius: 12px; }")
                              .arg(c.errorContainer.name()));
    QLabel* text = plainLabel(QStringLiteral("Venta anulada"), QStringLiteral("cancelledLabel"));
    text->setStyleSheet(
        QStringLiteral("QLabel { font-size: 16px; font-weight: 700; color: %1; }").arg(c.error.name()));
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(icons::label("cancel", 24, c.error));
    layout->addWidget(text, 1);
    return banner;
}

// A custom line shows fixed words in place of quantity and price. For other lines a missing unit
// is shown as the plain unit and a missing price as zero, so an incomplete line still gets a
// subtitle.
QString lineSubtitle(const SaleLine& line) {
    if (line.kind() == SaleLineKind::custom) {
        return QStringLiteral("Monto manual");
    }
    return QStringLiteral("Cant: ") +
           formatStock(line.quantityNormalized(),
                       storedName(line.stockUnitSnapshot().value_or(StockUnit::unit))) +
           QStringLiteral(" · ") + formatClp(line.unitPricePesos().value_or(0));
}

QWidget* lineRow(const SaleLine& line) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("saleLineRow"));
    QLabel* title = plainLabel(line.label(), QStringLiteral("saleLineTitle"));
    title->setWordWrap(true);
    theme::setTextStyle(title, theme::TextStyle::body);
    QLabel* subtitle = plainLabel(lineSubtitle(line), QStringLiteral("saleLineSubtitle"));
    theme::setTextStyle(subtitle, theme::TextStyle::bodyMuted);
    subtitle->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; }"));
    QLabel* amount = plainLabel(formatClp(line.subtotalPesos()), QStringLiteral("saleLineAmount"));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setStyleSheet(QStringLiteral("QLabel { font-size: 15px; font-weight: 500; }"));

    // The texts take the spare width through their stretch of 1, so a long title wraps while the
    // amount keeps its own width at the right edge.
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(16);
    layout->addLayout(texts, 1);
    layout->addWidget(amount);
    return row;
}

QFrame* divider() {
    auto* line = new QFrame();
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }")
                            .arg(theme::colors().outlineVariant.name()));
    return line;
}

} // namespace

// The sale is moved into the member, so the body has to read _sale; the parameter is left in a
// moved-from state.
MinimarketSaleDetailScreen::MinimarketSaleDetailScreen(Shell shell, Sale sale, QWidget* parent)
    : Screen(shell, parent)
    , _sale(std::move(sale)) {
    setObjectName(QStringLiteral("minimarketSaleDetailScreen"));
    setTitle(QStringLiteral("Detalle de Venta"));
    const theme::ColorScheme& c = theme::colors();

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("saleDetailContent"));
    content->setMaximumWidth(720);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(0);

    if (_sale.cancelledAt()) {
        column->addWidget(cancelledBanner());
        column->addSpacing(16);
    }

    QLabel* number = plainLabel(saleNumberText(_sale.number()), QStringLiteral("saleNumberLabel"));
    number->setStyleSheet(QStringLiteral("QLabel { font-size: 20px; font-weight: 700; }"));
    column->addWidget(number);
    column->addSpacing(8);

    LocalTime localTime;
    column->addWidget(summaryRow(QStringLiteral("date"), QStringLiteral("Fecha"),
                                 formatSaleDateTime(localTime.dateTime(_sale.occurredAt()))));
    column->addWidget(summaryRow(QStringLiteral("method"), QStringLiteral("Método"),
                                 paymentMethodLabel(_sale.paymentMethod())));
    column->addWidget(summaryRow(QStringLiteral("exactTotal"), QStringLiteral("Total exacto"),
                                 formatClp(_sale.grossTotalPesos())));
    // Rounding and cash total concern cash alone; for other payment methods the exact total is the
    // last figure shown.
    if (_sale.paymentMethod() == PaymentMethod::cash) {
        column->addWidget(summaryRow(QStringLiteral("rounding"), QStringLiteral("Redondeo"),
                                     formatClp(_sale.cashRoundingDeltaPesos())));
        column->addWidget(summaryRow(QStringLiteral("cashTotal"), QStringLiteral("Total efectivo"),
                                     formatClp(_sale.cashTotalPesos().value_or(0))));
        // A cash sale may have no received amount, and then both this row and the change row are
        // left out, so no change is invented. With 10000 received against a cash total of 8990,
        // the change is 1010.
        if (const auto received = _sale.cashReceivedPesos()) {
            column->addWidget(summaryRow(QStringLiteral("cashReceived"), QStringLiteral("Efectivo recibido"),
                                         formatClp(*received)));
            // A stored received amount is never below the cash total.
            column->addWidget(summaryRow(QStringLiteral("change"), QStringLiteral("Vuelto"),
                                         formatClp(*received - _sale.cashTotalPesos().value_or(0))));
        }
    }

    column->addSpacing(20);
    QLabel* heading = plainLabel(QStringLiteral("Líneas"), QStringLiteral("linesHeading"));
    heading->setStyleSheet(QStringLiteral("QLabel { font-size: 17px; font-weight: 700; }"));
    column->addWidget(heading);
    column->addSpacing(8);
    column->addWidget(divider());
    for (const SaleLine& line : _sale.lines()) {
        column->addWidget(lineRow(line));
    }

    column->addSpacing(24);
    auto* reprintButton = new QPushButton(QStringLiteral("Reimprimir"));
    reprintButton->setObjectName(QStringLiteral("reprintButton"));
    reprintButton->setIcon(icons::icon("print", c.primary));
    reprintButton->setIconSize(QSize(20, 20));
    reprintButton->setCursor(Qt::PointingHandCursor);
    // The screen is the connection's context object, so the connection ends with it and the
    // captured pointer is not used after destruction.
    connect(reprintButton, &QPushButton::clicked, this, [this] {
        printReceiptInBackground(registry().get<ReceiptService>(), notices(), _sale,
                                 ReceiptOccasion::reprint);
    });
    column->addWidget(reprintButton);

    // Decided once, while the page is built, from the same field that puts up the banner: a sale
    // gets either the banner or this button.
    if (!_sale.cancelledAt()) {
        column->addSpacing(12);
        auto* cancelButton = new QPushButton(QStringLiteral("Anular Venta"));
        cancelButton->setObjectName(QStringLiteral("cancelSaleButton"));
        cancelButton->setIcon(icons::icon("cancel", c.error));
        cancelButton->setIconSize(QSize(20, 20));
        cancelButton->setCursor(Qt::PointingHandCursor);
        QColor hover = c.error;
        hover.setAlphaF(0.08f);
        // HexArgb keeps the alpha in the colour's name: 0.08 becomes the leading 14 in
        // hexadecimal. A plain name() would drop it and fill the button with the solid error
        // colour on hover. The first argument replaces both places marked %1, the text and the
        // border.
        cancelButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; }"
                                                   " QPushButton:hover { background: %2; }")
                                        .arg(c.error.name(), hover.name(QColor::HexArgb)));
        // Started, not awaited: the dialog and the cancellation are awaited inside.
        connect(cancelButton, &QPushButton::clicked, this, [this] { runDetached(_cancelSale(), notices()); });
        notices().keepClear(cancelButton);
        column->addWidget(cancelButton);
    }
    column->addStretch(1);

    // The content takes the width of the window up to a readable measure, and stays centred beyond it.
    auto* page = new QWidget();
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    centring->addStretch(1);
    // The stretch of 1000 against 1 on each side gives the content nearly the whole width until it
    // reaches its maximum of 720. In a page 1000 wide, the remaining 280 is split into 140 on each
    // side.
    centring->addWidget(content, 1000);
    centring->addStretch(1);

    fillWithScrolledPage(this, page, QStringLiteral("saleDetailScroll"));
}

// Each co_await may return after the screen is gone, so self is tested before a member is touched
// again. The controllers and the sale's id are fetched before the first wait and held as locals of
// the coroutine, which outlive the screen. A wait added here needs the same test after it.
QCoro::Task<> MinimarketSaleDetailScreen::_cancelSale() {
    QPointer<MinimarketSaleDetailScreen> self(this);
    auto& sales = registry().get<MinimarketSalesController>();
    auto& products = registry().get<MinimarketProductController>();
    const SaleId saleId = _sale.id();

    // The till: the cash of a cash sale goes back out of an open drawer, so a closed till is opened first.
    if (_sale.paymentMethod() == PaymentMethod::cash) {
        QCoro::Task<bool> tillOpening = ensureTillOpen(this, QStringLiteral("Abrir caja"));
        const bool tillOpen = co_await tillOpening;
        // The screen is tested first, then the answer: a till left closed ends the attempt before
        // the stock question is asked, with nothing changed.
        if (!self || !tillOpen) {
            co_return;
        }
    }
    // An empty mode means the question was dismissed without a choice. Up to this point the sale
    // itself is untouched, so returning needs no undoing.
    const std::optional<CancellationStockMode> mode = co_await showDialog(new SaleCancellationDialog(this));
    if (!self || !mode) {
        co_return;
    }
    QCoro::Task<bool> cancelling = sales.cancelSale(saleId, *mode);
    const bool cancelled = co_await cancelling;
    if (!self) {
        co_return;
    }
    // On failure the screen stays open with its button, so the user can try again. The
    // controller's own reason is preferred, and the general sentence stands in when it holds none.
    if (!cancelled) {
        notices().show(sales.failure() ? failureSentence(sales.failure()) : QStringLiteral("Error al anular"),
                       NoticeKind::failure);
        co_return;
    }
    // Restored stock shows in the product lists once they are reloaded.
    co_await products.load();
    // The cancellation is already done by now; if the screen went away during the reload, only the
    // success notice and the closing are skipped.
    if (!self) {
        co_return;
    }
    notices().show(QStringLiteral("Venta anulada"), NoticeKind::success);
    // Comes last because closing gives the screen up: code placed after it could not count on the
    // members still being there.
    navigator().close(this);
}

// Returns null when the sale cannot be read, and the notice has been shown by then, so a caller
// only has to stop. The screen is created without a parent, so the caller has to pass it on, as
// the sales list does by pushing it on the navigator.
MinimarketSaleDetailScreen* saleDetailScreen(Shell shell, const SaleSummary& sale) {
    MinimarketSalesController::SaleDetail read =
        shell.registry.get<MinimarketSalesController>().saleDetail(sale);
    if (!read.sale) {
        shell.notices.show(failureSentence(read.failure), NoticeKind::failure);
        return nullptr;
    }
    // The result is a local that is not used again, so its sale, lines included, is moved into the
    // screen.
    return new MinimarketSaleDetailScreen(shell, std::move(*read.sale));
}
