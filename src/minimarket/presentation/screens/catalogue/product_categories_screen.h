#pragma once

#include "screens/settings/simple_list_page.h"

class MinimarketProductController;

// "Categorías de productos": the shop's product categories, as the product form offers them, added,
// renamed and removed here. A removal or a name that the model refuses is told in a sentence (the
// category is in use by so many products, the name is taken).
class ProductCategoriesScreen : public SimpleListPage {
    Q_OBJECT

public:
    explicit ProductCategoriesScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;

private:
    MinimarketProductController& _products;
};
