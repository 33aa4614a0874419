/*
 * Draws one product per list row and answers whether a row's texts fit without being cut. Painting
 * and the fit check take their strings from saleProductRowTexts and their rectangle from textBox,
 * so both work from the same measurements. A change to the fonts, padding or gap therefore reaches
 * both at once. Rows of a model that is not a ProductListModel get the standard painting and never
 * count as whole.
 */
#include "minimarket/presentation/screens/counter/sale_product_delegate.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "screens/components/row_painting.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QPainter>

namespace {

constexpr int rowHeight = 56;
constexpr int horizontalPadding = 16;
constexpr int iconSize = 24;
constexpr int gap = 16;

QFont nameFont() {
    return rowFont(15, QFont::Medium);
}
QFont detailFont() {
    return rowFont(12, QFont::Normal);
}
QFont priceFont() {
    return rowFont(15, QFont::DemiBold);
}

} // namespace

SaleProductRowTexts saleProductRowTexts(const Product& product) {
    const QString code = product.code() ? product.code()->value() : QStringLiteral("Sin código");
    return {
        .name = product.name(),
        .detail = code + QStringLiteral(" · Stock: ") +
                  formatStock(product.stockOnHand(), storedName(product.stockUnit())),
        .price = formatClp(product.salePrice().pesos),
    };
}

SaleProductDelegate::SaleProductDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , _weighedIcon(icons::icon("scale", theme::colors().primary))
    , _standardIcon(icons::icon("inventory_2", theme::colors().primary)) {}

// Works inwards from both ends of the row, so a longer price narrows the texts. For a row 400 wide
// at x = 0 and a price 60 wide, the price starts at 384 - 60 = 324 and the texts at 16 + 24 + 16 =
// 56, which leaves 324 - 16 - 56 = 252 for them.
QRect SaleProductDelegate::textBox(const QRect& rowRect, const QString& price) {
    const QRect row = rowRect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to reach the edge
    // itself.
    const int priceLeft = row.right() + 1 - QFontMetrics(priceFont()).horizontalAdvance(price);
    const int textLeft = row.left() + iconSize + gap;
    return {textLeft, row.top(), priceLeft - gap - textLeft, row.height()};
}

bool SaleProductDelegate::showsWhole(const QRect& rowRect, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ProductListModel*>(index.model());
    if (model == nullptr) {
        return false;
    }
    const SaleProductRowTexts texts = saleProductRowTexts(model->productAt(index.row()));
    return twoLinesFit(textBox(rowRect, texts.price), texts.name, nameFont(), texts.detail, detailFont());
}

void SaleProductDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto* model = qobject_cast<const ProductListModel*>(index.model());
    if (model == nullptr) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Product& product = model->productAt(index.row());
    const SaleProductRowTexts texts = saleProductRowTexts(product);
    const theme::ColorScheme& colors = theme::colors();

    painter->save();
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        QColor hover = colors.onSurface;
        // The tint is see-through, a little stronger while the row is pressed, and goes down first
        // so that the icon and texts are drawn over it.
        hover.setAlphaF(option.state & QStyle::State_Sunken ? 0.12f : 0.08f);
        painter->fillRect(option.rect, hover);
    }
    // The same inset as in textBox, so that the price lands in the space which that method kept
    // free for it.
    const QRect row = option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);

    // The + 1 makes up for center() rounding down on an even height: in a 56 px row at y = 0 the
    // centre is 27, so the icon starts at 27 - 12 + 1 = 16 and has 16 px above and below.
    const QRect iconRect(row.left(), row.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    (product.type() == ProductType::weighed ? _weighedIcon : _standardIcon).paint(painter, iconRect);

    paintTrailingText(painter, row, texts.price, priceFont(), colors.onSurface);
    paintTwoLines(painter, textBox(option.rect, texts.price), texts.name, nameFont(), colors.onSurface,
                  texts.detail, detailFont(), 2);
    paintRowFocus(painter, option, option.rect);
    painter->restore();
}

QSize SaleProductDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {240, rowHeight};
}
