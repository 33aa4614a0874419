#pragma once

#include "minimarket/presentation/reports/sales_report.h"
#include "shell/screen.h"

#include <QDate>
#include <vector>

class ListScreenBody;
class MinimarketSalesController;
class QListView;
class ReportGroupModel;

// A report list: one row per local day or month with sales that are not cancelled, latest first,
// regrouped from the sales model's list on each of its notifications. A row opens the group's detail.
class ReportListScreen : public Screen {
    Q_OBJECT

protected:
    ReportListScreen(Shell shell, ReportPeriod period, QString (*titleOf)(QDate key), QWidget* parent);

    // The detail of one group, which follows the sales model as the list does.
    virtual Screen* detailScreen(QDate key) = 0;

    void firstFrameShown() override;

private:
    // Follows the model: loading, its error, nothing to report, or the groups.
    void _rebuild();
    void _open(const QModelIndex& index);

    MinimarketSalesController& _sales;
    ReportPeriod _period;
    SaleSummaryList _grouped; // the list the rows were made from
    ReportGroupModel* _groupModel;
    ListScreenBody* _body;
    QListView* _listView;
};
