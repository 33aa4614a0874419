/*
 * Paints sale rows from the SaleRow the model describes, and builds the list view that shows them.
 * Each paint asks the model for a fresh description, draws the icon and the optional chevron, and
 * fits the title and subtitle into the width left between them. saleListView ties model, view and
 * delegate together, so the delegate reads the same model the view shows.
 */
#include "minimarket/presentation/screens/sale_row_delegate.h"

#include "app/icons.h"
#include "app/theme.h"
#include "minimarket/presentation/screens/sale_list_model.h"

#include <QApplication>
#include <QListView>
#include <QPainter>

namespace {

constexpr int sidePadding = 16;
constexpr int iconSize = 24;
constexpr int iconGap = 16;
constexpr int chevronSize = 24;

QFont textFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

// Keeps a reference to the model, which therefore has to outlive the delegate's painting.
SaleRowDelegate::SaleRowDelegate(const SaleListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , _model(model)
    , _titleFont(textFont(16, QFont::Medium))
    , _subtitleFont(textFont(14, QFont::Normal)) {}

void SaleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const theme::ColorScheme& c = theme::colors();
    // The row number is looked up in _model, not in index.model(), so the view has to show that
    // very model; behind a sorting or filtering proxy the numbers would name other sales.
    const SaleRow row = _model.rowAt(index.row());
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (option.state & QStyle::State_MouseOver) {
        QColor hover = c.onSurface;
        hover.setAlphaF(0.05f);
        painter->fillRect(rect, hover);
    }

    const QRect iconRect(rect.left() + sidePadding, rect.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    painter->setPen(row.iconColor);
    painter->setFont(icons::font(iconSize));
    painter->drawText(iconRect, Qt::AlignCenter, icons::glyph(row.icon));

    // In a row 320 wide starting at x 0, right() is 319 and textRight becomes 303. A chevron then
    // covers 280 to 303 and pulls textRight back to 268.
    int textRight = rect.right() - sidePadding;
    if (row.chevron) {
        const QRect chevronRect(textRight - chevronSize + 1, rect.center().y() - chevronSize / 2 + 1,
                                chevronSize, chevronSize);
        painter->setPen(c.onSurfaceVariant);
        painter->setFont(icons::font(chevronSize));
        painter->drawText(chevronRect, Qt::AlignCenter, icons::glyph("chevron_right"));
        textRight = chevronRect.left() - 12;
    }

    const int textLeft = iconRect.right() + 1 + iconGap;
    // A very narrow view would make the difference negative, so the width stops at zero. With
    // textLeft at 56 and a chevron at a width of 320, it is 268 - 56 = 212.
    const int textWidth = qMax(0, textRight - textLeft);
    // A copy, because striking out belongs to this row alone and the shared title font must stay
    // plain for the next one.
    QFont titleFont = _titleFont;
    titleFont.setStrikeOut(row.struckThrough);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(_subtitleFont);
    const int textHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = rect.top() + (rect.height() - textHeight) / 2;

    painter->setFont(titleFont);
    painter->setPen(row.struckThrough ? c.onSurfaceVariant : c.onSurface);
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth));
    painter->setFont(_subtitleFont);
    painter->setPen(c.onSurfaceVariant);
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(row.subtitle, Qt::ElideRight, textWidth));
    painter->restore();
}

QSize SaleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Falls back to 320 when the view passes an option whose rectangle has no width yet.
    return {option.rect.width() > 0 ? option.rect.width() : 320, rowHeight};
}

QListView* saleListView(SaleListModel* model, const char* objectName) {
    auto* view = new QListView();
    view->setObjectName(QString::fromLatin1(objectName));
    view->setModel(model);
    // setItemDelegate does not take ownership, so the view is made the delegate's parent. The
    // model stays with the caller and must not be null, since it is dereferenced here.
    view->setItemDelegate(new SaleRowDelegate(*model, view));
    // Lets the view measure one row and use that size for the rest, which holds only while
    // sizeHint gives the same height for each sale.
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tracking and hover events let the view follow the pointer with no button pressed, which the
    // tint in paint() depends on.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}
