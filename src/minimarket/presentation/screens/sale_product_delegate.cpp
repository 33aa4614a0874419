/*
 * Paints a product as a row of icon, two lines of text and a price. The wording comes from
 * saleProductRowTexts, apart from the painting, and paint() then places the pieces from the
 * outside in: icon at the left, price at the right, and the name and detail in what remains. The
 * icons are made once in the constructor and reused for each row.
 */
#include "minimarket/presentation/screens/sale_product_delegate.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/screens/product_list_model.h"
#include "screens/components/row_painting.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QPainter>

namespace {

constexpr int rowHeight = 56;
constexpr int horizontalPadding = 16;
constexpr int iconSize = 24;
constexpr int gap = 16;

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

void SaleProductDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Products are reached through ProductListModel itself, not through item roles, so an index
    // from another model, a proxy included, falls back to the standard painting.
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
        // The tint is the text colour at low opacity, slightly stronger while the row is pressed.
        hover.setAlphaF(option.state & QStyle::State_Sunken ? 0.12f : 0.08f);
        painter->fillRect(option.rect, hover);
    }
    const QRect row = option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);

    // For a row from y 0 to 55, center().y() is 27, so the icon starts at 27 - 12 + 1 = 16 and
    // leaves 16 pixels above and below.
    const QRect iconRect(row.left(), row.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    (product.type() == ProductType::weighed ? _weighedIcon : _standardIcon).paint(painter, iconRect);

    const QRect priceRect = paintTrailingText(painter, row, texts.price,
                                              rowFont(option.font, 15, QFont::DemiBold), colors.onSurface);

    // QRect::right() is the last pixel inside, hence the + 1. In a row starting at x 0 the icon
    // covers 16 to 39 and the text starts at 56. The price is painted first because its left edge
    // limits the text box.
    const int textLeft = iconRect.right() + 1 + gap;
    const QRect textBox(textLeft, row.top(), priceRect.left() - gap - textLeft, row.height());
    paintTwoLines(painter, textBox, texts.name, rowFont(option.font, 15, QFont::Medium), colors.onSurface,
                  texts.detail, rowFont(option.font, 12, QFont::Normal), 2);
    painter->restore();
}

QSize SaleProductDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {240, rowHeight};
}
