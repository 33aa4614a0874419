/*
 * Paints the parts of a list row with a painter the delegate supplies. The icon and text helpers
 * set the font and pen they need and leave them changed, so a caller must set its own before
 * drawing anything else. Those that return a rectangle let the caller work out the room left for
 * the remaining parts.
 */
#include "screens/components/row_painting.h"

#include "shell/icons.h"
#include "shell/theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

constexpr int iconSize = 24;
// The padding before the icon: 40 - 24 = 16 pixels.
constexpr int sidePadding = leadingIconWidth - iconSize;

} // namespace

QFont rowFont(QFont base, int pixelSize, QFont::Weight weight) {
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

QFont rowFont(int pixelSize, QFont::Weight weight) {
    return rowFont(QApplication::font(), pixelSize, weight);
}

void paintRowHover(QPainter* painter, const QStyleOptionViewItem& option) {
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = theme::colors().onSurface;
        hover.setAlphaF(0.05f);
        painter->fillRect(option.rect, hover);
    }
}

void paintRowFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& shape, qreal radius) {
    if (!(option.state & QStyle::State_HasFocus)) {
        return;
    }
    // Saved and restored because the ring changes the render hint, pen and brush, which would
    // otherwise carry over into later painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(theme::colors().primary, 2));
    painter->setBrush(Qt::NoBrush);
    // The 2-pixel pen straddles its path, so an inset of 2 puts the ring's outer edge 1 pixel
    // inside the shape and nothing spills onto neighbouring rows.
    painter->drawRoundedRect(QRectF(shape).adjusted(2, 2, -2, -2), radius, radius);
    painter->restore();
}

QRect paintLeadingIcon(QPainter* painter, const QRect& row, std::string_view icon, const QColor& color) {
    // The centre of an integer rectangle of even height rounds up the row by half a pixel, which
    // the + 1 makes good. In a row 56 high from 0 the centre is 27, so the icon starts at 27 - 12
    // + 1 = 16 and leaves 16 pixels above and below.
    const QRect iconRect(row.left() + sidePadding, row.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    painter->setPen(color);
    painter->setFont(icons::font(iconSize));
    painter->drawText(iconRect, Qt::AlignCenter, icons::glyph(icon));
    return iconRect;
}

QRect paintTrailingText(QPainter* painter, const QRect& box, const QString& text, const QFont& font,
                        const QColor& color) {
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // QRect::right() is the last pixel inside the box, hence the + 1: in a box 100 wide from 0, a
    // text of 30 starts at 99 - 30 + 1 = 70.
    const QRect textRect(box.right() - width + 1, box.top(), width, box.height());
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, text);
    return textRect;
}

bool twoLinesFit(const QRect& box, const QString& title, const QFont& titleFont, const QString& subtitle,
                 const QFont& subtitleFont) {
    // Compares with the same width that paintTwoLines() elides to, so the answer holds if both get
    // the same box and fonts. An exact fit counts as whole.
    return QFontMetrics(titleFont).horizontalAdvance(title) <= box.width() &&
           QFontMetrics(subtitleFont).horizontalAdvance(subtitle) <= box.width();
}

void paintTwoLines(QPainter* painter, const QRect& box, const QString& title, const QFont& titleFont,
                   const QColor& titleColor, const QString& subtitle, const QFont& subtitleFont,
                   int lineGap) {
    const int width = box.width();
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int textHeight = titleMetrics.height() + lineGap + subtitleMetrics.height();
    const int top = box.top() + (box.height() - textHeight) / 2;

    painter->setFont(titleFont);
    painter->setPen(titleColor);
    painter->drawText(QRect(box.left(), top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, width));
    painter->setFont(subtitleFont);
    painter->setPen(theme::colors().onSurfaceVariant);
    painter->drawText(
        QRect(box.left(), top + titleMetrics.height() + lineGap, width, subtitleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle, Qt::ElideRight, width));
}
