#pragma once

#include "minimarket/domain/entities.h"
#include "screens/components/row_painting.h"

#include <QIcon>
#include <QString>
#include <QStyledItemDelegate>

// What one product row of the counter reads.
struct SaleProductRowTexts {
    QString name;
    QString detail; // the code, or "Sin código", then the stock
    QString price;
};

SaleProductRowTexts saleProductRowTexts(const Product& product);

// Paints the compact product rows of the counter over a ProductListModel: an icon for the product's
// type, the name with its code and stock below, and the price at the right end.
class SaleProductDelegate : public QStyledItemDelegate, public WholeRows {
    Q_OBJECT

public:
    explicit SaleProductDelegate(QObject* parent = nullptr);

    bool showsWhole(const QRect& rowRect, const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Where the name and the detail go, between the icon and the price.
    static QRect textBox(const QRect& rowRect, const QString& price);

    QIcon _weighedIcon;
    QIcon _standardIcon;
};
