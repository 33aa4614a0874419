#pragma once

#include "services/event_stream.h"
#include "types/categoria.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <vector>

using Categorias = std::vector<Categoria>;

// The categories part of the catalogue data service. The changes never fail outward: a failure is
// logged, and the caller's wait ends normally. Each change that went through publishes the stored list.
class CategoryModule {
public:
    virtual ~CategoryModule() = default;

    // The current category list first, once there is one, then every later list.
    virtual Stream<Categorias> categoriasStream() = 0;

    virtual QCoro::Task<> createCategory(QString name) = 0;
    virtual QCoro::Task<> updateCategory(QString id, QString newName) = 0;
    virtual QCoro::Task<> deleteCategory(QString id) = 0;
    // Deletes the categories with those identifiers and stores one new category with the label, all
    // or nothing.
    virtual QCoro::Task<> mergeCategories(std::vector<QString> ids, QString newLabel) = 0;
};
