#pragma once

#include <QWidget>

// Lays its child widgets out as equal cards in rows, each card `widthToHeight` times as wide as high:
// three to a row when the window is wider than 600 pixels, two otherwise. The window's width decides,
// not the grid's own.
class CardGrid : public QWidget {
public:
    explicit CardGrid(double widthToHeight, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int _columns() const;
    int _cardWidth(int width) const;
    int _cardHeight(int width) const;
    int _cardCount() const;

    double _widthToHeight;
    int _laidOutColumns = 0;
};
