#pragma once

#include "screens/components/row_painting.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <string_view>

class Product;
class ProductListModel;

// What one product row shows.
struct ProductRow {
    std::string_view icon; // Material icon name
    QColor iconColor;
    QString title;
    QString subtitle;
    QString trailing; // drawn as a button at the end of the row; empty for none
};

// Paints the rows of a ProductListModel as two-line list items: a leading icon, the title over a muted
// subtitle and, when the row has one, a trailing text button. The rows are painted, never made of
// widgets, so a catalogue of tens of thousands of products scrolls and filters at once.
class ProductRowDelegate : public QStyledItemDelegate, public WholeRows {
    Q_OBJECT

public:
    using Describe = std::function<ProductRow(const Product&)>;

    static constexpr int rowHeight = 72;

    ProductRowDelegate(const ProductListModel& model, Describe describe, QObject* parent = nullptr);

    // What the row of that index shows.
    ProductRow rowAt(const QModelIndex& index) const;
    // The trailing button's place inside a row's rectangle (empty when the row has no trailing text).
    QRect trailingRect(const QRect& rowRect, const QModelIndex& index) const;
    bool showsWhole(const QRect& rowRect, const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // The trailing button of the row was clicked; the rectangle is the button's, in the view's viewport.
    void trailingClicked(const QModelIndex& index, const QRect& buttonRect);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QRect _trailingRect(const QRect& rowRect, const QString& trailing) const;
    // Where the title and subtitle go, between the leading icon and the trailing button.
    QRect _textBox(const QRect& rowRect, const QRect& trailing) const;

    const ProductListModel& _model;
    Describe _describe;
    QFont _titleFont;
    QFont _subtitleFont;
    QFont _trailingFont;
};
