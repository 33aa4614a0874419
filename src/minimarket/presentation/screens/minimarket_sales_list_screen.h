#pragma once

#include "minimarket/domain/sale_summary.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>

class ListScreenBody;
class MinimarketSalesController;
class QListView;
class SaleListModel;

// Every stored sale, newest first: its amount (struck through when cancelled), local time, payment
// method and number of lines. A row opens the sale's detail; the list reloads when the detail closes.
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
    QListView* _listView;
};
