/*
 * Sets up the general list page for categories: a stream of categories turned into list items, and
 * callbacks that pass creation, renaming and deletion on to the controller. Merging is an extra
 * action that asks for the categories, then for a name, and hands both to the controller. Nothing
 * here updates the list by hand after a change; its rows come from the stream.
 */
#include "screens/settings/categories_page.h"

#include "controllers/category_controller.h"
#include "screens/settings/category_merge_dialog.h"
#include "screens/settings/name_dialog.h"
#include "shell/dialogs.h"
#include "shell/registry.h"
#include "shell/run_detached.h"

#include <QPointer>

namespace {

// Keeps the order it is given and passes on only the id and the name.
std::vector<SimpleListItem> listItems(const Categorias& categorias) {
    std::vector<SimpleListItem> items;
    items.reserve(categorias.size());
    for (const Categoria& categoria : categorias) {
        items.push_back({.id = categoria.id, .name = categoria.name});
    }
    return items;
}

} // namespace

CategoriesPage::CategoriesPage(Shell shell, QWidget* parent)
    : CategoriesPage(shell, shell.registry.get<CategoryController>(), parent) {}

// The controller comes in as a parameter because the options are built for the base class before
// _controller is initialised. The callbacks capture that parameter for the same reason.
CategoriesPage::CategoriesPage(Shell shell, CategoryController& controller, QWidget* parent)
    : SimpleListPage(
          shell,
          {
              .title = QStringLiteral("Categorías"),
              .searchHint = QStringLiteral("Buscar categoría"),
              .itemsStream = controller.service().categoriasStream().map(&listItems),
              .entityName = QStringLiteral("Categoría"),
              .onCreate = [&controller](QString name) { return controller.createCategory(std::move(name)); },
              .onUpdate =
                  [&controller](QString id, QString name) {
                      return controller.updateCategory(std::move(id), std::move(name));
                  },
              .onDelete = [&controller](QString id) { return controller.deleteCategory(std::move(id)); },
              // Started, not awaited: the dialogs are awaited inside, and the page is
              // checked after each.
              .extraActions = {{
                  .icon = "merge_type",
                  .onPressed = [this] { runDetached(_merge(), notices()); },
                  .tooltip = QStringLiteral("Unir categorías"),
                  .color = QColor(0x21, 0x96, 0xf3),
                  .objectName = "mergeCategoriesButton",
              }},
          },
          parent)
    , _controller(controller) {
    setObjectName(QStringLiteral("categoriesPage"));
}

QCoro::Task<> CategoriesPage::_merge() {
    QPointer<CategoriesPage> self(this);
    CategoryController& controller = _controller;
    const std::optional<std::vector<QString>> ids =
        co_await showDialog(new CategoryMergeDialog(controller.allCategorias(), this));
    // The page has to be checked before the second dialog, which takes it as parent. No answer or
    // an empty choice ends the merge.
    if (!self || !ids || ids->empty()) {
        co_return;
    }
    const std::optional<QString> name = co_await showDialog(new NameDialog(
        QStringLiteral("Nuevo nombre para la categoría"), QString(), NameDialog::Answer::asTyped, this));
    // An empty name counts as cancelling. From here on only the local controller reference is
    // used, not the page.
    if (!name || name->isEmpty()) {
        co_return;
    }
    // Made apart from the co_await: g++ 12 can destroy an argument made inside a co_await expression twice.
    QCoro::Task<> merging = controller.mergeCategories(*ids, *name);
    co_await merging;
}
