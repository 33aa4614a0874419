/*
 * Draws each row of a simple list straight onto the view and turns the clicks on it into signals.
 * Painting, tooltips and clicks take the places of the buttons from the same rectangle functions,
 * so what is drawn and what answers stay together. The record comes from the model by its visible
 * row. The veil that follows the pointer inside a row depends on followPointer having been called
 * with the view.
 */
#include "screens/settings/simple_list_delegate.h"

#include "screens/components/row_painting.h"
#include "screens/settings/simple_list_model.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int cardMarginX = 16;
constexpr int cardMarginY = 4;
constexpr int cardPadding = 12;
constexpr int badgeSize = 40;
constexpr int buttonSize = 40;
constexpr int buttonIconSize = 22;
constexpr int gap = 16;

const QString editTooltip = QStringLiteral("Editar");
const QString deleteTooltip = QStringLiteral("Eliminar");

} // namespace

// The model is held by reference and read at each paint, so it must outlive the delegate.
SimpleListDelegate::SimpleListDelegate(const SimpleListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , _model(model)
    , _nameFont(rowFont(16, QFont::Normal))
    , _badgeFont(rowFont(18, QFont::Bold)) {}

// A character outside the 16-bit range takes two code units; taking both after a high surrogate
// keeps it whole. The empty test comes first because front() needs a character.
QString SimpleListDelegate::badgeText(const QString& name) {
    return name.isEmpty() ? QStringLiteral("?") : name.left(name.front().isHighSurrogate() ? 2 : 1).toUpper();
}

QRect SimpleListDelegate::_cardRect(const QRect& rowRect) const {
    return rowRect.adjusted(cardMarginX, cardMarginY, -cardMarginX, -cardMarginY);
}

// QRect::right() is the last pixel inside, hence the + 1. In a row of 400 by 72 at the origin the
// card spans x 16 to 383 and y 4 to 67; the button starts at 383 - 12 + 5 - 40 + 1 = 337 and 35 -
// 20 + 1 = 16, with 12 pixels of card above and below.
QRect SimpleListDelegate::deleteButtonRect(const QRect& rowRect) const {
    const QRect card = _cardRect(rowRect);
    return {card.right() - cardPadding + 5 - buttonSize + 1, card.center().y() - buttonSize / 2 + 1,
            buttonSize, buttonSize};
}

// The two buttons touch without overlapping: with the delete button at 337, this one covers 297 to
// 336.
QRect SimpleListDelegate::editButtonRect(const QRect& rowRect) const {
    return deleteButtonRect(rowRect).translated(-buttonSize, 0);
}

// Painting is given no pointer position, so it is read from the cursor at that moment. The icon is
// a glyph drawn as text, which is why the pen gives its colour.
void SimpleListDelegate::_paintIconButton(QPainter* painter, const QRect& rect, const char* icon,
                                          const QColor& color, const QStyleOptionViewItem& option) const {
    // The button under the pointer gets a round veil of its own colour.
    if (option.state & QStyle::State_MouseOver && option.widget != nullptr &&
        rect.contains(option.widget->mapFromGlobal(QCursor::pos()))) {
        QColor veil = color;
        veil.setAlphaF(0.10f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(veil);
        painter->drawEllipse(rect);
    }
    painter->setPen(color);
    painter->setFont(icons::font(buttonIconSize));
    painter->drawText(rect, Qt::AlignCenter, icons::glyph(icon));
}

void SimpleListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const theme::ColorScheme& c = theme::colors();
    const SimpleListItem& item = _model.itemAt(index.row());
    const QRect card = _cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    painter->setPen(QPen(c.outlineVariant, 1));
    painter->setBrush(c.surface);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so that antialiasing does
    // not spread it over two.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = c.onSurface;
        hover.setAlphaF(0.04f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hover);
        painter->drawRoundedRect(QRectF(card), 12, 12);
    }

    const QRect badge(card.left() + cardPadding, card.center().y() - badgeSize / 2 + 1, badgeSize, badgeSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.primaryContainer);
    painter->drawRoundedRect(badge, 8, 8);
    painter->setPen(c.primary);
    painter->setFont(_badgeFont);
    painter->drawText(badge, Qt::AlignCenter, badgeText(item.name.value_or(QString())));

    const QRect edit = editButtonRect(option.rect);
    _paintIconButton(painter, edit, "edit", c.onSurfaceVariant, option);
    _paintIconButton(painter, deleteButtonRect(option.rect), "delete", c.error, option);

    // In the 400-pixel row the badge ends at 67, so the text starts at 84 and gets 297 - 8 - 84 =
    // 205 pixels. In a row narrower than 195 the difference is negative, and qMax keeps the width
    // at zero.
    const int textLeft = badge.right() + 1 + gap;
    const QRect textBox(textLeft, card.top(), qMax(0, edit.left() - 8 - textLeft), card.height());
    const QFontMetrics metrics(_nameFont);
    painter->setFont(_nameFont);
    painter->setPen(c.onSurface);
    // An absent name reads "Sin nombre", while one that is present but empty draws nothing here;
    // the badge shows "?" for both.
    painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(item.name.value_or(QStringLiteral("Sin nombre")), Qt::ElideRight,
                                         textBox.width()));
    // The radius grows with the rectangle, 12 + 2 = 14, so that the corners stay parallel to the
    // card's.
    paintRowFocus(painter, option, card.adjusted(-2, -2, 2, 2), 14);
    painter->restore();
}

QSize SimpleListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 320, rowHeight};
}

bool SimpleListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        if (editButtonRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), editTooltip, view);
            return true;
        }
        if (deleteButtonRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), deleteTooltip, view);
            return true;
        }
        // Away from the buttons, a tooltip left by one of them is taken down.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool SimpleListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            // The delete button is tested first because the rest of the row, the margins around
            // the card included, means edit.
            if (deleteButtonRect(option.rect).contains(mouse->position().toPoint())) {
                emit deleteRequested(index);
            } else {
                emit editRequested(index);
            }
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void SimpleListDelegate::followPointer(QAbstractItemView* view) {
    _view = view;
    _viewport = view->viewport();
    _viewport->installEventFilter(this);
}

bool SimpleListDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The view repaints a row when the pointer enters or leaves it; the buttons' veils also change
    // while it moves inside the row.
    if (event->type() == QEvent::MouseMove && watched == _viewport && _viewport != nullptr) {
        const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = _view->indexAt(position);
        if (index.isValid()) {
            _viewport->update(_view->visualRect(index));
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
