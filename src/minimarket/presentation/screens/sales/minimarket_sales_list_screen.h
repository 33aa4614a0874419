#pragma once

#include "minimarket/domain/sale_summary.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>

class ListScreenBody;
class MinimarketSalesController;
class QListView;
class QProgressBar;
class SaleListModel;

// Every stored sale, newest first: its amount (struck through when cancelled), local time, payment
// method and number of lines. A row opens the sale's detail; the list reloads when the detail closes.
// While the sales are first read, the newest of them show at once, with a thin bar over them.
class MinimarketSalesListScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketSalesListScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;

private:
    // Follows the model: loading, no sales, or the list.
    void _showModelState();
    void _reload();
    QCoro::Task<> _openDetail(SaleSummary sale);

    MinimarketSalesController& _sales;
    SaleListModel* _listModel;
    ListScreenBody* _body;
    QProgressBar* _stillLoadingBar;
    QListView* _listView;
};
