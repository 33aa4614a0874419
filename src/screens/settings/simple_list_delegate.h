#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class SimpleListModel;

// Paints the records of a SimpleListModel as flat cards: a square badge with the name's first letter,
// the name on one line, and two icon buttons, "Editar" and a red "Eliminar". The rows are painted, never
// made of widgets, so that ten thousand of them open and filter at once.
class SimpleListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 72;

    explicit SimpleListDelegate(const SimpleListModel& model, QObject* parent = nullptr);

    // Where the two buttons of a row lie, in the view's viewport.
    QRect editButtonRect(const QRect& rowRect) const;
    QRect deleteButtonRect(const QRect& rowRect) const;

    // The badge's text: the name's first character in upper case, or "?" for an empty name.
    static QString badgeText(const QString& name);

    // Repaints the row under the pointer as it moves, so that the button under it shows so.
    void followPointer(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    // The edit button, or the row anywhere else, was clicked.
    void editRequested(const QModelIndex& index);
    void deleteRequested(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QRect _cardRect(const QRect& rowRect) const;
    void _paintIconButton(QPainter* painter, const QRect& rect, const char* icon, const QColor& color,
                          const QStyleOptionViewItem& option) const;

    const SimpleListModel& _model;
    QAbstractItemView* _view = nullptr;
    // Kept apart from the view: events still reach the viewport while the view is being destroyed, when the
    // view can no longer be asked for it.
    QWidget* _viewport = nullptr;
    QFont _nameFont;
    QFont _badgeFont;
};
