#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right and wraps them onto new lines, as chips are laid out.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside the rectangle (only when `place` is set) and gives the height they take.
    int _arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> _items;
    int _spacing;
};
