/*
 * Draws product rows and finds clicks on their trailing button. Each call fetches the product from
 * the model, lets the describe callback turn it into texts and icon, and computes the rectangles
 * from those; no row is cached, so the callback runs on every paint and should stay cheap.
 * Painting, the whole-text check and the click test share the same geometry helper, so the area
 * that reacts is the one drawn. The model is held by reference and must outlive the delegate's
 * use.
 */
#include "minimarket/presentation/screens/catalogue/product_row_delegate.h"

#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "screens/components/row_painting.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace {

constexpr int sidePadding = 16;
constexpr int iconGap = 16;
constexpr int trailingGap = 12;
constexpr int buttonPadding = 12;
constexpr int buttonHeight = 36;
constexpr int arrowSize = 20;

} // namespace

ProductRowDelegate::ProductRowDelegate(const ProductListModel& model, Describe describe, QObject* parent)
    : QStyledItemDelegate(parent)
    , _model(model)
    , _describe(std::move(describe))
    , _titleFont(rowFont(16, QFont::Normal))
    , _subtitleFont(rowFont(14, QFont::Normal))
    , _trailingFont(rowFont(15, QFont::Medium)) {}

// Only the row number of the index is used, as a row of _model, so the view has to show that model
// directly: a sorting or filtering proxy between them would pick other products.
ProductRow ProductRowDelegate::rowAt(const QModelIndex& index) const {
    return _describe(_model.productAt(index.row()));
}

QRect ProductRowDelegate::trailingRect(const QRect& rowRect, const QModelIndex& index) const {
    return _trailingRect(rowRect, rowAt(index).trailing);
}

QRect ProductRowDelegate::_trailingRect(const QRect& rowRect, const QString& trailing) const {
    if (trailing.isEmpty()) {
        return {};
    }
    // With a text 60 pixels wide the button takes 60 + 24 + 20 = 104.
    const int width = QFontMetrics(_trailingFont).horizontalAdvance(trailing) + 2 * buttonPadding + arrowSize;
    // QRect::right() is left + width - 1, hence the + 1. In a row at 0,0 of 400 by 72, a 104 wide
    // button starts at 399 - 16 - 104 + 1 = 280 and ends at 383, with 16 pixels free after it and
    // 18 above and below.
    return {rowRect.right() - sidePadding - width + 1, rowRect.center().y() - buttonHeight / 2 + 1, width,
            buttonHeight};
}

QRect ProductRowDelegate::_textBox(const QRect& rowRect, const QRect& trailing) const {
    const int textLeft = rowRect.left() + leadingIconWidth + iconGap;
    const int textRight = trailing.isNull() ? rowRect.right() - sidePadding : trailing.left() - trailingGap;
    // A row too narrow for icon and button gets a width of 0, not a negative one.
    return {textLeft, rowRect.top(), qMax(0, textRight - textLeft), rowRect.height()};
}

bool ProductRowDelegate::showsWhole(const QRect& rowRect, const QModelIndex& index) const {
    const ProductRow row = rowAt(index);
    return twoLinesFit(_textBox(rowRect, _trailingRect(rowRect, row.trailing)), row.title, _titleFont,
                       row.subtitle, _subtitleFont);
}

void ProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const theme::ColorScheme& c = theme::colors();
    const ProductRow row = rowAt(index);
    const QRect rect = option.rect;
    // The view hands the same painter to each row, so pen, brush, font and render hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    paintRowHover(painter, option);
    paintLeadingIcon(painter, rect, row.icon, row.iconColor);

    const QRect button = _trailingRect(rect, row.trailing);
    if (!button.isNull()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.secondaryContainer);
        painter->drawRoundedRect(button, buttonHeight / 2.0, buttonHeight / 2.0);
        painter->setPen(c.onSecondaryContainer);
        painter->setFont(_trailingFont);
        // The 4 keeps a little slack after the text: a button from 280 to 383 gives it 292 to 355,
        // and the arrow's box starts at 353.
        const QRect textRect = button.adjusted(buttonPadding, 0, -buttonPadding - arrowSize + 4, 0);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, row.trailing);
        painter->setFont(icons::font(arrowSize));
        painter->drawText(QRect(textRect.right() - 2, button.top(), arrowSize, button.height()),
                          Qt::AlignCenter, icons::glyph("arrow_drop_down"));
    }

    paintTwoLines(painter, _textBox(rect, button), row.title, _titleFont, c.onSurface, row.subtitle,
                  _subtitleFont, 2);
    paintRowFocus(painter, option, rect);
    painter->restore();
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The fallback width serves an option whose rectangle has no width yet.
    return {option.rect.width() > 0 ? option.rect.width() : 320, rowHeight};
}

bool ProductRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Without trailing text this is a null rectangle, which contains no point, so the release
        // goes on to the base class.
        const QRect button = trailingRect(option.rect, index);
        if (mouse->button() == Qt::LeftButton && button.contains(mouse->position().toPoint())) {
            emit trailingClicked(index, button);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
