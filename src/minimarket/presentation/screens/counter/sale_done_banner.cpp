/*
 * Tells the cashier how the last sale ended, in a strip that stays hidden until showSale fills its
 * detail line. The constructor builds the icon and texts once, and later calls change the detail
 * text and the trailing button. The row layout is kept as a member because setAction appends to
 * it.
 */
#include "minimarket/presentation/screens/counter/sale_done_banner.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SaleDoneBanner::SaleDoneBanner(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("saleDoneBanner"));
    const theme::ColorScheme& colors = theme::colors();
    setStyleSheet(QStringLiteral("SaleDoneBanner { background: %1; border-radius: 12px; }"
                                 " SaleDoneBanner QLabel { color: %2; background: transparent; }")
                      .arg(colors.primaryContainer.name(), colors.onPrimaryContainer.name()));

    auto* icon = new QLabel(this);
    icon->setPixmap(icons::icon("check_circle", colors.onPrimaryContainer).pixmap(24, 24));
    _title = new QLabel(QStringLiteral("Venta realizada"), this);
    _title->setObjectName(QStringLiteral("saleDoneTitle"));
    theme::setTextStyle(_title, theme::TextStyle::label);
    _detail = new QLabel(this);
    _detail->setObjectName(QStringLiteral("saleDoneDetail"));
    _detail->setTextFormat(Qt::PlainText);
    theme::setTextStyle(_detail, theme::TextStyle::body);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(_title);
    texts->addWidget(_detail);
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(12, 6, 8, 6);
    _layout->setSpacing(12);
    _layout->addWidget(icon);
    _layout->addLayout(texts, 1);
    // An explicit hide keeps the banner out of sight when its parent is shown; showSale ends that.
    hide();
}

void SaleDoneBanner::showSale(std::int64_t totalPesos, std::optional<std::int64_t> changePesos) {
    QString detail = QStringLiteral("Total ") + formatClp(totalPesos);
    // Tests for presence, not for zero: a change of 0 is still written, while nullopt leaves the
    // total alone.
    if (changePesos) {
        detail += QStringLiteral(" · Vuelto ") + formatClp(*changePesos);
    }
    _detail->setText(detail);
    show();
}

void SaleDoneBanner::setAction(QAbstractButton* button) {
    // Deleting the earlier button also takes it out of the layout. On the first call the pointer
    // is null and delete does nothing; passing null just removes the action.
    delete _action;
    _action = button;
    if (button != nullptr) {
        _layout->addWidget(button);
    }
}
