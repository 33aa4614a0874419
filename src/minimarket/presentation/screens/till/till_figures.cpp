/*
 * Shows a session's amounts as a two-column grid that can be filled again and again. showSession()
 * passes each figure to _set(), which creates the two labels the first time a name appears and
 * reuses them afterwards. The set of rows is the same for open and closed sessions; figures that
 * do not apply are hidden.
 */
#include "minimarket/presentation/screens/till/till_figures.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/screens/till/till_texts.h"
#include "shell/theme.h"

#include <QGridLayout>
#include <QLabel>

TillFigures::TillFigures(QWidget* parent)
    : QWidget(parent)
    , _grid(new QGridLayout(this)) {
    setObjectName(QStringLiteral("tillFigures"));
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(24);
    _grid->setVerticalSpacing(6);
    _grid->setColumnStretch(0, 1);
}

void TillFigures::_set(const char* name, const QString& caption, const QString& value, bool visible) {
    const QString key = QString::fromLatin1(name);
    auto found = _rows.find(key);
    if (found == _rows.end()) {
        // The number of rows so far is the next free grid row, so the order of the first calls in
        // showSession() fixes the order on screen. The map sorts by name, which has no effect on
        // this.
        const int row = static_cast<int>(_rows.size());
        auto* captionLabel = new QLabel(this);
        captionLabel->setObjectName(key + QStringLiteral("Caption"));
        theme::setTextStyle(captionLabel, theme::TextStyle::bodyMuted);
        auto* valueLabel = new QLabel(this);
        valueLabel->setObjectName(key + QStringLiteral("Value"));
        valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        theme::setTextStyle(valueLabel, theme::TextStyle::body);
        _grid->addWidget(captionLabel, row, 0);
        _grid->addWidget(valueLabel, row, 1);
        found = _rows.emplace(key, std::pair(captionLabel, valueLabel)).first;
    }
    found->second.first->setText(caption);
    found->second.second->setText(value);
    // A hidden row keeps its place in the grid and comes back there when shown.
    found->second.first->setVisible(visible);
    found->second.second->setVisible(visible);
}

void TillFigures::showSession(const CashSession& session, bool showExpected) {
    const CashSessionTotals& totals = session.totals();
    _set("openingFloat", QStringLiteral("Fondo inicial"), formatClp(session.openingFloatPesos()));
    _set("cashSales", QStringLiteral("Ventas en efectivo"), formatClp(totals.cashSalesPesos));
    _set("cashIn", QStringLiteral("Ingresos"), formatClp(totals.cashInPesos));
    _set("cashOut", QStringLiteral("Retiros"), formatClp(totals.cashOutPesos));
    _set("cashReturned", QStringLiteral("Devuelto por anulaciones"), formatClp(totals.cashReturnedPesos));
    const std::optional<CashClosing>& closing = session.closing();
    // A closed session shows the expected cash stored in its closing; only an open one asks the
    // session for its current value.
    const std::int64_t expected = closing ? closing->expectedCashPesos : session.expectedCashPesos();
    _set("expectedCash", QStringLiteral("Efectivo esperado"), formatClp(expected), showExpected);
    _set("cardSales", QStringLiteral("Tarjeta"), formatClp(totals.cardSalesPesos));
    _set("transferSales", QStringLiteral("Transferencia"), formatClp(totals.transferSalesPesos));
    _set("saleCount", QStringLiteral("Ventas"), QString::number(totals.saleCount));
    _set("cancellationCount", QStringLiteral("Anulaciones"), QString::number(totals.cancellationCount));
    const bool closed = closing.has_value();
    // The closing figures are set for an open session too: empty and hidden, so those of a closed
    // session shown before do not stay. The closing is read only when closed is true, as the
    // optional is empty otherwise.
    _set("countedCash", QStringLiteral("Efectivo contado"),
         closed ? formatClp(closing->countedCashPesos) : QString(), closed);
    _set("difference", QStringLiteral("Diferencia"),
         closed ? differenceText(closing->differencePesos()) : QString(), closed);
    _set("leftInDrawer", QStringLiteral("Queda en caja"),
         closed ? formatClp(closing->leftInDrawerPesos) : QString(), closed);
    _set("withdrawn", QStringLiteral("Retiro del día"),
         closed ? formatClp(closing->withdrawnPesos()) : QString(), closed);
}
