#pragma once

#include <QWidget>

// Lays its child widgets out as equal cards in rows, each card `widthToHeight` times as wide as high:
// three to a row when the window is wider than 600 pixels, two otherwise (the window's width decides,
// not the grid's own). The cards are as large as both the grid's width and its height allow, so that
// every card shows without scrolling; when the height is what limits them, the rows are centred.
class CardGrid : public QWidget {
public:
    explicit CardGrid(double widthToHeight, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int _columns() const;
    int _rows() const;
    QSize _cardSize() const;
    int _cardCount() const;

    double _widthToHeight;
    int _laidOutColumns = 0;
};
