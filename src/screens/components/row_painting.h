#pragma once

#include <QFont>
#include <QRect>
#include <string_view>

class QColor;
class QModelIndex;
class QPainter;
class QString;
class QStyleOptionViewItem;

// Pieces shared by the delegates that paint list rows.

// A row delegate that can tell whether a row reads whole at a width, no text of it cut with an
// ellipsis: the window's smallest size is the one at which the rows of every screen do.
class WholeRows {
public:
    virtual ~WholeRows() = default;
    virtual bool showsWhole(const QRect& rowRect, const QModelIndex& index) const = 0;

protected:
    WholeRows() = default;
    WholeRows(const WholeRows&) = default;
    WholeRows& operator=(const WholeRows&) = default;
};

// The width that the leading icon takes at the row's left end, with the padding before it.
inline constexpr int leadingIconWidth = 40;

// The base font at a pixel size and weight; without a base, the application's font.
QFont rowFont(QFont base, int pixelSize, QFont::Weight weight);
QFont rowFont(int pixelSize, QFont::Weight weight);

// A faint veil over the row while the pointer is on it.
void paintRowHover(QPainter* painter, const QStyleOptionViewItem& option);

// The focus ring, in the theme's primary tone, around the row the keyboard is on (the current row of a
// list that has the focus); `shape` is the row's drawn outline, or its whole rectangle.
void paintRowFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRect& shape,
                   qreal radius = 8);

// The Material icon at the row's left end, centred in height; gives the place it took.
QRect paintLeadingIcon(QPainter* painter, const QRect& row, std::string_view icon, const QColor& color);

// The text at the right end of the box, centred in height; gives the place it took.
QRect paintTrailingText(QPainter* painter, const QRect& box, const QString& text, const QFont& font,
                        const QColor& color);

// Whether both lines fit the box's width whole, neither cut with an ellipsis.
bool twoLinesFit(const QRect& box, const QString& title, const QFont& titleFont, const QString& subtitle,
                 const QFont& subtitleFont);

// The title over the muted subtitle, `lineGap` pixels apart, the pair centred in the box's height and
// each line elided to the box's width.
void paintTwoLines(QPainter* painter, const QRect& box, const QString& title, const QFont& titleFont,
                   const QColor& titleColor, const QString& subtitle, const QFont& subtitleFont, int lineGap);
