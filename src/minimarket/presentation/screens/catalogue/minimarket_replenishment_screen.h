#pragma once

#include "shell/screen.h"

class ListScreenBody;
class MinimarketProductController;
class ProductListModel;

// The products to reorder, most urgent first, each with its urgency, stock and threshold. The list is
// the model's; a failed load leaves the previous list on show.
class MinimarketReplenishmentScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketReplenishmentScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;

private:
    void _showModelState();

    MinimarketProductController& _products;
    ProductListModel* _candidates;
    ListScreenBody* _body;
};
