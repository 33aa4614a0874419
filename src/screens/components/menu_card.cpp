/*
 * Draws a dashboard button out of a style sheet for the background and two child labels for the
 * icon and title. The constructor fixes colours and layout, and resizeEvent() then cuts the title
 * to the width the card really got, working from the full text kept in _title.
 */
#include "screens/components/menu_card.h"

#include "shell/icons.h"
#include "shell/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Serves both as the layout's margin and in the width that resizeEvent() leaves for the title, so
// the two agree.
constexpr int padding = 12;

} // namespace

MenuCard::MenuCard(const QString& title, std::string_view iconName, const QColor& color, QWidget* parent)
    : QPushButton(parent)
    , _title(title) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setToolTip(title);
    // Reached with the keyboard, not left focused by a click.
    setFocusPolicy(Qt::TabFocus);
    // One colour at rising opacity tells the states apart. A pressed card is also hovered, and
    // among rules of equal weight the later one wins, so the pressed rule must follow the hover
    // rule.
    setStyleSheet(
        QStringLiteral("MenuCard { background: %1; border: 1px solid %2; border-radius: 16px; padding: 0; }"
                       " MenuCard:hover { background: %3; }"
                       " MenuCard:pressed { background: %4; }"
                       " MenuCard:focus { border: 2px solid %5; }")
            .arg(theme::rgba(color, 0.08), theme::rgba(color, 0.22), theme::rgba(color, 0.14),
                 theme::rgba(color, 0.24), theme::colors().primary.name()));

    QLabel* icon = icons::label(iconName, 28, color, this);
    icon->setObjectName(QStringLiteral("cardIconLabel"));
    // Lets the pointer through to the button, which would otherwise miss hovers and clicks over
    // the icon.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);

    _titleLabel = new QLabel(title, this);
    _titleLabel->setObjectName(QStringLiteral("cardTitleLabel"));
    _titleLabel->setTextFormat(Qt::PlainText);
    _titleLabel->setAlignment(Qt::AlignCenter);
    _titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    _titleLabel->setStyleSheet(
        QStringLiteral("QLabel { font-size: 14px; font-weight: 600; color: %1; background: transparent; }")
            .arg(theme::colors().onSurface.name()));
    // The label takes whatever width the card gives and shows as much of the title as fits.
    _titleLabel->setMinimumWidth(1);
    _titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(_titleLabel);
    column->addStretch(1);
}

void MenuCard::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // The 14px semibold font comes from the style sheet and is applied on polishing; measured
    // earlier, the title would be cut for another font.
    _titleLabel->ensurePolished();
    const int available = width() - 2 * padding;
    // Cuts the full title, not the label's current text, so a card that widens gets its letters
    // back. A card 160 wide leaves 160 - 24 = 136 pixels.
    _titleLabel->setText(_titleLabel->fontMetrics().elidedText(_title, Qt::ElideRight, available));
}
