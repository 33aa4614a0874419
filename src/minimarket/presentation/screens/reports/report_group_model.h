#pragma once

#include "minimarket/presentation/reports/sales_report.h"
#include "screens/components/row_painting.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStyledItemDelegate>
#include <vector>

// The rows of a daily or monthly report: one group each, titled by its date, with the number of its
// sales and what they brought in.
class ReportGroupModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, TrailingRole };
    using TitleOf = QString (*)(QDate key);

    explicit ReportGroupModel(TitleOf titleOf, QObject* parent = nullptr);

    void setGroups(std::vector<ReportGroup> groups);
    const ReportGroup& groupAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The title (Qt::DisplayRole), "N ventas finalizadas" (SubtitleRole) and the charged amount
    // (TrailingRole), made only for the rows that are painted.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    TitleOf _titleOf;
    std::vector<ReportGroup> _groups;
};

// Paints report rows as cards: the bold title over the muted subtitle, the amount large and bold at the
// right end.
class ReportRowDelegate : public QStyledItemDelegate, public WholeRows {
    Q_OBJECT

public:
    static constexpr int rowHeight = 84;

    explicit ReportRowDelegate(QObject* parent = nullptr);

    bool showsWhole(const QRect& rowRect, const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Where the title and subtitle go, left of the amount.
    QRect _textBox(const QRect& card, const QString& trailing) const;

    QFont _titleFont;
    QFont _subtitleFont;
    QFont _trailingFont;
};
