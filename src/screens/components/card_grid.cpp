#include "screens/components/card_grid.h"

#include <cmath>

namespace {

constexpr int spacing = 12;
constexpr int narrowWindowWidth = 600;

} // namespace

CardGrid::CardGrid(double widthToHeight, QWidget* parent)
    : QWidget(parent)
    , _widthToHeight(widthToHeight) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int CardGrid::heightForWidth(int width) const {
    const int columns = _columns();
    const int rows = (_cardCount() + columns - 1) / columns;
    return rows == 0 ? 0 : rows * _cardHeight(width) + (rows - 1) * spacing;
}

QSize CardGrid::sizeHint() const {
    return {480, heightForWidth(480)};
}

void CardGrid::resizeEvent(QResizeEvent*) {
    const int columns = _columns();
    if (columns != _laidOutColumns) {
        _laidOutColumns = columns;
        updateGeometry();
    }
    const int cardWidth = _cardWidth(width());
    const int cardHeight = _cardHeight(width());
    int index = 0;
    for (QObject* child : children()) {
        if (auto* card = qobject_cast<QWidget*>(child)) {
            const int row = index / columns;
            const int column = index % columns;
            card->setGeometry(column * (cardWidth + spacing), row * (cardHeight + spacing), cardWidth,
                              cardHeight);
            ++index;
        }
    }
}

int CardGrid::_columns() const {
    return window()->width() > narrowWindowWidth ? 3 : 2;
}

int CardGrid::_cardWidth(int width) const {
    const int columns = _columns();
    return (width - (columns - 1) * spacing) / columns;
}

int CardGrid::_cardHeight(int width) const {
    return static_cast<int>(std::lround(_cardWidth(width) / _widthToHeight));
}

int CardGrid::_cardCount() const {
    int count = 0;
    for (QObject* child : children()) {
        count += child->isWidgetType() ? 1 : 0;
    }
    return count;
}
