/*
 * Supplies the category stream to the shared attribute model and passes edits on to the service.
 * Creating, renaming and deleting go through executeCRUDOperation, the last two with a matching
 * change to the local items; merging goes straight to the service.
 */
#include "controllers/category_controller.h"

#include <algorithm>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcCategoryController, "CategoryController")

} // namespace

CategoryController::CategoryController(SupabaseService& service, QObject* parent)
    : SimpleAttributeController(&lcCategoryController, parent)
    , _service(service) {}

Stream<Categorias> CategoryController::itemStream() {
    return _service.categoriasStream();
}

// Gives a copy sorted without regard to case and leaves items() in its own order. The sort is
// stable: "Bebidas" and "bebidas" share the key "bebidas" and keep their order from items().
std::vector<Categoria> CategoryController::allCategorias() const {
    // Each name is lowered once here instead of at every comparison. The pointers lead into
    // items(), which must not change before the copy below is done.
    std::vector<std::pair<QString, const Categoria*>> keyed;
    keyed.reserve(items().size());
    for (const Categoria& categoria : items()) {
        keyed.emplace_back(categoria.name.toLower(), &categoria);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Categoria> sorted;
    sorted.reserve(keyed.size());
    for (const auto& entry : keyed) {
        sorted.push_back(*entry.second);
    }
    return sorted;
}

QCoro::Task<bool> CategoryController::createCategory(QString name) {
    // No local change is passed, as the new category's id is not known here.
    return executeCRUDOperation([this, name] { return _service.createCategory(name); }, {});
}

QCoro::Task<bool> CategoryController::updateCategory(QString id, QString newName) {
    // This is no coroutine, so its parameters are gone once it returns; the lambdas therefore hold
    // copies.
    return executeCRUDOperation([this, id, newName] { return _service.updateCategory(id, newName); },
                                [this, id, newName] {
                                    auto& categorias = mutableItems();
                                    const auto found =
                                        std::find_if(categorias.begin(), categorias.end(),
                                                     [&id](const Categoria& c) { return c.id == id; });
                                    // An id no longer in the list is passed over, not added.
                                    if (found != categorias.end()) {
                                        *found = Categoria{.id = id, .name = newName};
                                    }
                                });
}

QCoro::Task<bool> CategoryController::deleteCategory(QString id) {
    return executeCRUDOperation(
        [this, id] { return _service.deleteCategory(id); },
        [this, id] { std::erase_if(mutableItems(), [&id](const Categoria& c) { return c.id == id; }); });
}

QCoro::Task<> CategoryController::mergeCategories(std::vector<QString> ids, QString newLabel) {
    return _service.mergeCategories(std::move(ids), std::move(newLabel));
}
