/*
 * Draws one sale row straight from the model's SaleRow instead of asking for item roles. The text
 * box is worked out in one place, so painting and the check for cut text measure the same area.
 * The model is held by reference and must outlive the delegate.
 */
#include "minimarket/presentation/screens/sales/sale_row_delegate.h"

#include "minimarket/presentation/screens/sales/sale_list_model.h"
#include "screens/components/list_screen_body.h"
#include "screens/components/row_painting.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QListView>
#include <QPainter>

namespace {

constexpr int sidePadding = 16;
constexpr int iconGap = 16;
constexpr int chevronSize = 24;
constexpr int chevronGap = 12;

} // namespace

SaleRowDelegate::SaleRowDelegate(const SaleListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , _model(model)
    , _titleFont(rowFont(16, QFont::Medium))
    , _subtitleFont(rowFont(14, QFont::Normal)) {}

// In a row 400 pixels wide from 0, right() is 399, so text ends at 383, or at 347 with a chevron.
// A row too narrow for both gets width 0, never a negative one.
QRect SaleRowDelegate::textBox(const QRect& rowRect, bool chevron) {
    const int textLeft = rowRect.left() + leadingIconWidth + iconGap;
    const int textRight = rowRect.right() - sidePadding - (chevron ? chevronSize + chevronGap : 0);
    return {textLeft, rowRect.top(), qMax(0, textRight - textLeft), rowRect.height()};
}

bool SaleRowDelegate::showsWhole(const QRect& rowRect, const QModelIndex& index) const {
    const SaleRow row = _model.rowAt(index.row());
    return twoLinesFit(textBox(rowRect, row.chevron), row.title, _titleFont, row.subtitle, _subtitleFont);
}

void SaleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const theme::ColorScheme& c = theme::colors();
    const SaleRow row = _model.rowAt(index.row());
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    paintRowHover(painter, option);
    paintLeadingIcon(painter, rect, row.icon, row.iconColor);

    if (row.chevron) {
        // The + 1 makes up for right() being the last pixel inside: at 400 wide the chevron covers
        // 360 to 383 and leaves 16 pixels free.
        const QRect chevronRect(rect.right() - sidePadding - chevronSize + 1,
                                rect.center().y() - chevronSize / 2 + 1, chevronSize, chevronSize);
        painter->setPen(c.onSurfaceVariant);
        painter->setFont(icons::font(chevronSize));
        painter->drawText(chevronRect, Qt::AlignCenter, icons::glyph("chevron_right"));
    }

    // A copy, so the strike-out of one sale does not reach the next row.
    QFont titleFont = _titleFont;
    titleFont.setStrikeOut(row.struckThrough);
    paintTwoLines(painter, textBox(rect, row.chevron), row.title, titleFont,
                  row.struckThrough ? c.onSurfaceVariant : c.onSurface, row.subtitle, _subtitleFont, 2);
    paintRowFocus(painter, option, rect);
    painter->restore();
}

// Falls back to 320 when the option carries no width yet; the height stays the same for each row.
QSize SaleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 320, rowHeight};
}

QListView* saleListView(SaleListModel* model, const char* objectName) {
    QListView* view = rowListView(model, new SaleRowDelegate(*model), objectName);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}
