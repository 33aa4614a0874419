/*
 * Positions child widgets by hand on each resize, without a QLayout. The window's width gives the
 * columns, the number of child widgets gives the rows, and both give the card size. Cards follow
 * the order of children(), and one added later gets its place at the next resize.
 */
#include "screens/components/card_grid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int spacing = 12;
constexpr int narrowWindowWidth = 600;
// Below this the grid asks its scrolled page for room rather than shrinking the cards further.
constexpr int minimumCardHeight = 96;

} // namespace

CardGrid::CardGrid(double widthToHeight, QWidget* parent)
    : QWidget(parent)
    , _widthToHeight(widthToHeight) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QSize CardGrid::sizeHint() const {
    return {480, 400};
}

QSize CardGrid::minimumSizeHint() const {
    const int rows = _rows();
    // Seven cards in three columns need 3 rows: 3 * 96 + 2 * 12 = 312 pixels.
    return {2 * minimumCardHeight, rows == 0 ? 0 : rows * minimumCardHeight + (rows - 1) * spacing};
}

void CardGrid::resizeEvent(QResizeEvent*) {
    const int columns = _columns();
    // A new column count changes the rows and with them the minimum height, which the parent
    // layout must be told to ask for again.
    if (columns != _laidOutColumns) {
        _laidOutColumns = columns;
        updateGeometry();
    }
    const QSize card = _cardSize();
    const int usedWidth = columns * card.width() + (columns - 1) * spacing;
    const int left = (width() - usedWidth) / 2;
    int index = 0;
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            const int row = index / columns;
            const int column = index % columns;
            widget->setGeometry(left + column * (card.width() + spacing), row * (card.height() + spacing),
                                card.width(), card.height());
            ++index;
        }
    }
}

int CardGrid::_columns() const {
    return window()->width() > narrowWindowWidth ? 3 : 2;
}

int CardGrid::_rows() const {
    const int columns = _columns();
    // Rounds up, so a partly filled row counts: 7 cards in 3 columns give 9 / 3 = 3.
    return (_cardCount() + columns - 1) / columns;
}

QSize CardGrid::_cardSize() const {
    const int columns = _columns();
    // At least one row, or an empty grid would divide by zero below.
    const int rows = std::max(_rows(), 1);
    const int widest = (width() - (columns - 1) * spacing) / columns;
    const int highest = (height() - (rows - 1) * spacing) / rows;
    // With ratio 2, three columns and two rows in 624 x 172, the width allows 200 x 100 but the
    // height only 80, so cards become 160 x 80.
    const int cardHeight = std::min(static_cast<int>(std::lround(widest / _widthToHeight)), highest);
    return {std::min(widest, static_cast<int>(std::lround(cardHeight * _widthToHeight))),
            std::max(cardHeight, 0)};
}

int CardGrid::_cardCount() const {
    int count = 0;
    for (QObject* child : children()) {
        count += child->isWidgetType() ? 1 : 0;
    }
    return count;
}
