/*
 * Shows what the cart comes to under the chosen payment method and the change due on a cash sale,
 * reading the amounts from the sales model. refresh() recomputes the totals, the visible rows and
 * the charge button, then ends in _refreshChange(), which compares the typed amount with the
 * rounded cash total. A new method or charging state goes through refresh(), while a keystroke
 * runs only _refreshChange(). Nothing here listens to the model, so whoever changes the cart has
 * to call refresh(). A press on the button is passed on as chargeRequested; the panel makes no
 * sale itself.
 */
#include "minimarket/presentation/screens/counter/sale_charge_panel.h"

#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/typed_numbers.h"
#include "minimarket/presentation/screens/counter/sale_done_banner.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sale_charge_panel {

// A label at the left end and a value at the right end of one row; an emphasised row shows both larger
// and in the heaviest weight, so that the amount to charge stands out.
class SummaryRow : public QWidget {
public:
    // The name is the stem of three object names: "change" gives changeRow, changeLabel and
    // changeValue.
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

} // namespace sale_charge_panel

using sale_charge_panel::SummaryRow;

SaleChargePanel::SaleChargePanel(MinimarketSalesController& sales, QWidget* parent)
    : QWidget(parent)
    , _sales(sales) {
    setObjectName(QStringLiteral("saleSummary"));
    const theme::ColorScheme& colors = theme::colors();

    _banner = new SaleDoneBanner();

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
    // Typing cannot alter the totals, so a keystroke updates only the change row and the note.
    connect(_receivedField, &QLineEdit::textChanged, this, &SaleChargePanel::_refreshChange);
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
    // The field shares the spare width with the stretch before it, but stays between its 140 and
    // 220 pixel limits.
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
    // A mouse click does not move the focus to the button; Tab still reaches it.
    _chargeButton->setFocusPolicy(Qt::TabFocus);
    _chargeButton->setMinimumHeight(48);
    theme::setButtonRole(_chargeButton, theme::ButtonRole::filled);
    connect(_chargeButton, &QPushButton::clicked, this, &SaleChargePanel::chargeRequested);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(4);
    column->addWidget(_banner);
    column->addWidget(_exactTotalRow);
    column->addWidget(_roundingRow);
    column->addWidget(_chargeTotalRow);
    column->addSpacing(4);
    column->addWidget(_receivedRow);
    column->addWidget(_changeRow);
    column->addWidget(_receivedNoteLabel);
    column->addSpacing(4);
    column->addWidget(_chargeButton);
    // Has to come last: refresh() touches the rows, the note and the button, so they must exist.
    // They also need their parent from the layout by then, since showing a widget without one
    // would open it as a window of its own.
    refresh();
}

void SaleChargePanel::setPaymentMethod(PaymentMethod method) {
    _paymentMethod = method;
    refresh();
}

// While charging is true the button stays disabled, even if refresh() runs again for another
// reason, so a second press cannot ask for the same charge.
void SaleChargePanel::setCharging(bool charging) {
    _charging = charging;
    refresh();
}

// The text exactly as typed, not trimmed and not checked; it is returned even when the row is
// hidden because the method is not cash.
QString SaleChargePanel::receivedText() const {
    return _receivedField->text();
}

// Clearing a filled field emits textChanged, so the change row and the note disappear without a
// call to refresh().
void SaleChargePanel::clearReceived() {
    _receivedField->clear();
}

void SaleChargePanel::refresh() {
    const bool cash = _paymentMethod == PaymentMethod::cash;
    const std::int64_t gross = _sales.grossTotalPesos();
    _shownTotalPesos = _sales.chargeTotalPesos(_paymentMethod);
    // Negative when the charge total is below the exact one: 1990 against 1994 gives -4, and 2000
    // against 1996 gives 4. Only a positive difference gets its sign added below, and the row is
    // hidden when there is none.
    const std::int64_t rounding = _shownTotalPesos - gross;

    _exactTotalRow->setValue(formatClp(gross));
    _roundingRow->setValue(rounding > 0 ? QStringLiteral("+") + formatClp(rounding) : formatClp(rounding));
    _roundingRow->setVisible(cash && rounding != 0);
    _chargeTotalRow->setLabel(cash ? QStringLiteral("Total efectivo") : QStringLiteral("Total a cobrar"));
    _chargeTotalRow->setValue(formatClp(_shownTotalPesos));
    // What was typed stays while the screen is open; it counts only for a cash charge.
    _receivedRow->setVisible(cash);
    // The button repeats the figure of the total row; both come from _shownTotalPesos, so they
    // cannot differ.
    _chargeButton->setText(QStringLiteral("Cobrar ") + formatClp(_shownTotalPesos));
    _chargeButton->setEnabled(_sales.hasLines() && !_charging);
    _refreshChange();
}

// Runs on each edit of the field and at the end of refresh(), so it works everything out again
// from the field, the method and the model and relies on no earlier result.
void SaleChargePanel::_refreshChange() {
    const bool cash = _paymentMethod == PaymentMethod::cash;
    const QString typed = _receivedField->text().trimmed();
    const TypedNumber received = readTypedPesos(typed);
    // Taken from the gross total rather than from _shownTotalPesos, so it is the cash figure
    // whatever the method; the cash condition below keeps it from being shown for the others.
    const std::int64_t cashTotal = cashRoundedTotal(_sales.grossTotalPesos());
    // A cash total is never negative, so nothing received never covers it.
    const std::int64_t given = received.value.value_or(-1);
    // Equal amounts count as covered: for a cash total of 1990, 2000 shows a change of 10, 1990
    // shows a change of 0, and 1500 hides the row. An empty cart shows no change, whatever was
    // typed.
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
            QStringLiteral("Monto no reconocido (solo números, con puntos de miles como 10.000): la venta se "
                           "guardará sin él."));
    }
    // The text above is set on every run, even for a readable amount, and this line decides
    // whether it is seen. Blanks alone count as nothing typed because the text was trimmed. An
    // amount that was read but is too small for the total gets no note; only the change row is
    // missing.
    _receivedNoteLabel->setVisible(cash && !typed.isEmpty() && !received.value);
}
