#pragma once

#include "screens/components/row_painting.h"

#include <QFont>
#include <QStyledItemDelegate>

class QListView;
class SaleListModel;

// Paints the rows of a SaleListModel as two-line list items: a leading icon, the title (struck through
// for a cancelled sale) over a muted subtitle, and an optional trailing chevron. Rows are painted, never
// made of widgets.
class SaleRowDelegate : public QStyledItemDelegate, public WholeRows {
    Q_OBJECT

public:
    static constexpr int rowHeight = 72;

    explicit SaleRowDelegate(const SaleListModel& model, QObject* parent = nullptr);

    bool showsWhole(const QRect& rowRect, const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Where the title and subtitle go, between the icon and the chevron when there is one.
    static QRect textBox(const QRect& rowRect, bool chevron);

    const SaleListModel& _model;
    QFont _titleFont;
    QFont _subtitleFont;
};

// A list view of the model's sales painted by a SaleRowDelegate: uniform rows, nothing to select, a
// pointing hand over the rows (each one opens something when clicked).
QListView* saleListView(SaleListModel* model, const char* objectName);
