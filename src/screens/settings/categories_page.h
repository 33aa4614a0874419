#pragma once

#include "screens/settings/simple_list_page.h"

class CategoryController;

// The categories of the older catalogue store: listed, filtered, sorted, added, renamed, deleted, and
// merged through the "Unir categorías" button.
class CategoriesPage : public SimpleListPage {
    Q_OBJECT

public:
    explicit CategoriesPage(Shell shell, QWidget* parent = nullptr);

private:
    CategoriesPage(Shell shell, CategoryController& controller, QWidget* parent);

    // Picks the categories, asks for the new name, and has them merged.
    QCoro::Task<> _merge();

    CategoryController& _controller;
};
