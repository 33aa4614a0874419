/*
 * Supplies and draws the rows of a report list. setGroups() swaps in a new list, data() turns one
 * group into texts by role, and the delegate asks for those texts through the index to measure and
 * paint a card. The delegate keeps no group data, so the roles are the only link between the two
 * classes. showsWhole() and paint() both get the text area from _textBox(), so what is measured is
 * what is drawn.
 */
#include "minimarket/presentation/screens/reports/report_group_model.h"

#include "minimarket/presentation/formatters/formatters.h"
#include "screens/components/row_painting.h"
#include "shell/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <utility>

ReportGroupModel::ReportGroupModel(TitleOf titleOf, QObject* parent)
    : QAbstractListModel(parent)
    , _titleOf(titleOf) {}

void ReportGroupModel::setGroups(std::vector<ReportGroup> groups) {
    // The swap sits inside a model reset, so attached views drop their old indexes and read the
    // row count again. References handed out earlier by groupAt() end here.
    beginResetModel();
    _groups = std::move(groups);
    endResetModel();
}

const ReportGroup& ReportGroupModel::groupAt(int row) const {
    // at() throws for a row outside the list; a negative row becomes a huge size_t and throws as
    // well.
    return _groups.at(static_cast<std::size_t>(row));
}

int ReportGroupModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_groups.size());
}

QVariant ReportGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ReportGroup& group = groupAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return _titleOf(group.key);
    case SubtitleRole:
        return QString::number(group.figures.count) + (group.figures.count == 1
                                                           ? QStringLiteral(" venta finalizada")
                                                           : QStringLiteral(" ventas finalizadas"));
    case TrailingRole:
        return formatClp(group.figures.charged);
    case Qt::AccessibleTextRole:
        // Built from the three roles above, so the spoken row follows the painted one.
        return data(index, Qt::DisplayRole).toString() + QStringLiteral(", ") +
               data(index, SubtitleRole).toString() + QStringLiteral(", ") +
               data(index, TrailingRole).toString();
    default:
        return {};
    }
}

namespace {

constexpr int outerMarginX = 16;
constexpr int outerMarginY = 5;
constexpr int innerPadding = 16;
constexpr int textGap = 16;

} // namespace

ReportRowDelegate::ReportRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , _titleFont(rowFont(15, QFont::Bold))
    , _subtitleFont(rowFont(13, QFont::Normal))
    , _trailingFont(rowFont(19, QFont::Bold)) {}

QRect ReportRowDelegate::_textBox(const QRect& card, const QString& trailing) const {
    // QRect::right() is the last pixel inside, hence the + 1. A row 320 wide gives a card from 16
    // to 303; an amount 90 wide then starts at 303 - 16 + 1 - 90 = 198, and the text gets 198 - 16
    // - 32 = 150 pixels. An amount too wide for the card leaves a width of 0, not a negative one.
    const int trailingLeft =
        card.right() - innerPadding + 1 - QFontMetrics(_trailingFont).horizontalAdvance(trailing);
    const int textLeft = card.left() + innerPadding;
    return {textLeft, card.top(), qMax(0, trailingLeft - textGap - textLeft), card.height()};
}

bool ReportRowDelegate::showsWhole(const QRect& rowRect, const QModelIndex& index) const {
    // The same insets as in paint(); change both together or the answer is about another card.
    const QRect card = rowRect.adjusted(outerMarginX, outerMarginY, -outerMarginX, -outerMarginY);
    return twoLinesFit(_textBox(card, index.data(ReportGroupModel::TrailingRole).toString()),
                       index.data(Qt::DisplayRole).toString(), _titleFont,
                       index.data(ReportGroupModel::SubtitleRole).toString(), _subtitleFont);
}

void ReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const theme::ColorScheme& c = theme::colors();
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString subtitle = index.data(ReportGroupModel::SubtitleRole).toString();
    const QString trailing = index.data(ReportGroupModel::TrailingRole).toString();
    const QRect card = option.rect.adjusted(outerMarginX, outerMarginY, -outerMarginX, -outerMarginY);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor fill = c.surfaceContainer;
    if (option.state & QStyle::State_MouseOver) {
        fill = fill.darker(104);
    }
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // card.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(path, fill);
    painter->setPen(QPen(c.outlineVariant, 1));
    painter->drawPath(path);

    paintTrailingText(painter, card.adjusted(0, 0, -innerPadding, 0), trailing, _trailingFont, c.primary);
    paintTwoLines(painter, _textBox(card, trailing), title, _titleFont, c.onSurface, subtitle, _subtitleFont,
                  4);
    // Two pixels outside the card, with the radius grown from 12 to 14 to stay parallel to its
    // corners; the 5-pixel outer margin leaves room for it.
    paintRowFocus(painter, option, card.adjusted(-2, -2, 2, 2), 14);
    painter->restore();
}

QSize ReportRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 320, rowHeight};
}
