#pragma once

#include "minimarket/domain/cash_session.h"

#include <QString>
#include <QWidget>
#include <map>

class QGridLayout;
class QLabel;

// A session's figures one under the other, each a caption and its amount: the float, the cash sales,
// the ingresos and retiros, the cash given back for cancellations, the expected cash (unless hidden),
// the card and transfer totals and the counts of sales and cancellations; for a closed session also
// the count, the difference and what stayed in the drawer. Each amount is a label named after it
// ("expectedCashValue"), for tests and screenshots.
class TillFigures : public QWidget {
    Q_OBJECT

public:
    explicit TillFigures(QWidget* parent = nullptr);

    void showSession(const CashSession& session, bool showExpected);

private:
    void _set(const char* name, const QString& caption, const QString& value, bool visible = true);

    QGridLayout* _grid;
    std::map<QString, std::pair<QLabel*, QLabel*>> _rows;
};
