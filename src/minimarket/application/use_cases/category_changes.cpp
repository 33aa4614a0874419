/*
 * Adds, renames and removes categories, each inside one unit of work that makes its checks before
 * its write. The checks scan the full category list read through the same transaction, so they
 * judge the data that the write then changes. A failed check throws out of the transaction body
 * before the write is reached.
 */
#include "minimarket/application/use_cases/category_changes.h"

#include "minimarket/domain/name_key.h"

#include <algorithm>
#include <vector>

namespace {

// Refuses a name that another category than `self` already has, compared as nameKey does.
void checkUnique(CategoryRepository& categories, const QString& name, const QString& self = QString()) {
    const QString key = nameKey(name);
    const std::vector<Category> all = categories.listAll();
    const auto same = std::find_if(all.begin(), all.end(), [&](const Category& category) {
        // Leaving out self lets a category be renamed to another spelling of its own name, such as
        // "lacteos" to "Lácteos", whose keys are equal.
        return category.id() != self && nameKey(category.name()) == key;
    });
    if (same != all.end()) {
        // Carries the name as the other category has it stored, which can differ from the typed
        // one in case or accents.
        throw DuplicateCategoryNameException(same->name());
    }
}

bool exists(CategoryRepository& categories, const QString& categoryId) {
    const std::vector<Category> all = categories.listAll();
    return std::any_of(all.begin(), all.end(),
                       [&](const Category& category) { return category.id() == categoryId; });
}

} // namespace

CreateCategory::CreateCategory(std::unique_ptr<UnitOfWork> unitOfWork, IdGenerator idGenerator, Clock clock)
    : _unitOfWork(std::move(unitOfWork))
    , _idGenerator(idGenerator)
    , _clock(clock) {}

Category CreateCategory::call(const QString& name) {
    Category category(_idGenerator.newUuid(), name.trimmed());
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        checkUnique(tx.categories, category.name());
        tx.categories.insert(category, _clock.nowUtc());
        return category;
    });
}

RenameCategory::RenameCategory(std::unique_ptr<UnitOfWork> unitOfWork)
    : _unitOfWork(std::move(unitOfWork)) {}

Category RenameCategory::call(const QString& categoryId, const QString& name) {
    Category category(categoryId, name.trimmed());
    return _unitOfWork->run([&](MinimarketTransaction& tx) {
        // Looked up first, so an unknown id is reported as not found even when the new name is
        // also taken.
        if (!exists(tx.categories, categoryId)) {
            throw CategoryNotFoundException();
        }
        checkUnique(tx.categories, category.name(), categoryId);
        tx.categories.rename(categoryId, category.name());
        return category;
    });
}

RemoveCategory::RemoveCategory(std::unique_ptr<UnitOfWork> unitOfWork)
    : _unitOfWork(std::move(unitOfWork)) {}

void RemoveCategory::call(const QString& categoryId) {
    _unitOfWork->run([&](MinimarketTransaction& tx) {
        if (!exists(tx.categories, categoryId)) {
            throw CategoryNotFoundException();
        }
        // Counted in the removal's own transaction, so the number in the exception is the one that
        // blocked it.
        if (const std::int64_t products = tx.categories.countProducts(categoryId); products > 0) {
            throw CategoryInUseException(products);
        }
        tx.categories.remove(categoryId);
    });
}
