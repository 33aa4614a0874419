#pragma once

#include "controllers/simple_attribute_controller.h"
#include "services/supabase_service.h"
#include "types/categoria.h"

#include <QString>
#include <vector>

// The categories of the older catalogue store, and the changes that the categories page asks for.
class CategoryController : public SimpleAttributeController<Categoria> {
    Q_OBJECT

public:
    explicit CategoryController(SupabaseService& service, QObject* parent = nullptr);

    // The service whose category list this model follows.
    SupabaseService& service() const { return _service; }

    // The items sorted by name, compared in lower case code unit by code unit (so a name that begins
    // with an accented letter comes after z); `items` keeps its order.
    std::vector<Categoria> allCategorias() const;

    // Each answers true unless the model was disposed meanwhile. The list changes when the service
    // publishes the stored list; updates and deletions are shown at once until then.
    QCoro::Task<bool> createCategory(QString name);
    QCoro::Task<bool> updateCategory(QString id, QString newName);
    QCoro::Task<bool> deleteCategory(QString id);
    // Handed to the service as it is: nothing is logged or notified here.
    QCoro::Task<> mergeCategories(std::vector<QString> ids, QString newLabel);

protected:
    Stream<Categorias> itemStream() override;

private:
    SupabaseService& _service;
};
