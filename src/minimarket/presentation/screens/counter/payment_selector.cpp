/*
 * Builds a row of mutually exclusive buttons from one table and keeps _method in step with the
 * checked one. The table index ties the parts together: it is the button's id in the group, its
 * place in the row and the way back from a click to a method. A click runs from the group's
 * idClicked to _method and out through methodChosen, while setMethod() works from the method to
 * the button and stays silent.
 */
#include "minimarket/presentation/screens/counter/payment_selector.h"

#include "shell/theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <iterator>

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

// The :checked rule comes after :hover with equal weight, so a checked segment under the mouse
// keeps its checked colours. The later segments drop their left border, or neighbours would show a
// double line.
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

} // namespace

PaymentSelector::PaymentSelector(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("paymentSelector"));
    setStyleSheet(segmentStyleSheet(theme::colors()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 16, 12);
    row->setSpacing(0);
    _group = new QButtonGroup(this);
    _group->setExclusive(true);
    for (std::size_t i = 0; i < std::size(paymentSegments); ++i) {
        const PaymentSegment& segment = paymentSegments[i];
        auto* button = new QPushButton(segment.text);
        button->setObjectName(QString::fromLatin1(segment.objectName));
        button->setCheckable(true);
        // _method still has its default here, so the cash segment starts checked.
        button->setChecked(segment.method == _method);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        // With three entries, indices 0, 1 and 2 become first, middle and last; only the ends are
        // rounded.
        button->setProperty("segment", i == 0                                ? "first"
                                       : i + 1 == std::size(paymentSegments) ? "last"
                                                                             : "middle");
        _group->addButton(button, static_cast<int>(i));
        row->addWidget(button, 1);
    }
    connect(_group, &QButtonGroup::idClicked, this, [this](int id) {
        _method = paymentSegments[id].method;
        emit methodChosen(_method);
    });
}

void PaymentSelector::setMethod(PaymentMethod method) {
    _method = method;
    for (std::size_t i = 0; i < std::size(paymentSegments); ++i) {
        if (paymentSegments[i].method == method) {
            // idClicked answers to clicks, not to setChecked(), so methodChosen is not emitted.
            // The exclusive group unchecks the previous segment.
            _group->button(static_cast<int>(i))->setChecked(true);
        }
    }
}
