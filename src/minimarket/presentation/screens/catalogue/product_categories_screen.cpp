/*
 * Adapts the product controller to the generic list page, which is given a stream of categories
 * and callbacks to create, rename and remove them. The callbacks go straight to the controller,
 * and its change signal makes the stream deliver the whole list again. The first frame starts the
 * load that feeds this cycle.
 */
#include "minimarket/presentation/screens/catalogue/product_categories_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "shell/registry.h"
#include "shell/run_detached.h"

#include <QPointer>
#include <memory>

namespace {

std::vector<SimpleListItem> listItems(const std::vector<Category>& categories) {
    std::vector<SimpleListItem> items;
    items.reserve(categories.size());
    for (const Category& category : categories) {
        items.push_back({.id = category.id(), .name = category.name()});
    }
    return items;
}

// The model's categories as a stream: the list now, then again after every change of the model, each
// delivered on a later turn of the event loop, as the streams of the services are.
Stream<std::vector<SimpleListItem>> categoriesStream(MinimarketProductController& products) {
    return Stream<std::vector<SimpleListItem>>([&products](Listener<std::vector<SimpleListItem>> listener) {
        // Shared by the subscription and every queued delivery, so a delivery that runs after the
        // subscription has ended can still read it.
        auto listening = std::make_shared<bool>(true);
        auto deliver = [&products, listener, listening] {
            QMetaObject::invokeMethod(
                &products,
                [&products, listener, listening] {
                    if (*listening && listener.onData) {
                        // The categories are read when the delivery runs, not when it is queued:
                        // two changes in one turn cause two deliveries, both with the latest list.
                        listener.onData(listItems(products.categories()));
                    }
                },
                Qt::QueuedConnection);
        };
        // The context object is the controller, not the screen, so closing the screen does not by
        // itself break this connection; the subscription must do it.
        const QMetaObject::Connection connection =
            QObject::connect(&products, &MinimarketProductController::changed, &products, deliver);
        deliver();
        // Disconnecting stops new deliveries but not one already queued; the cleared flag makes
        // that one do nothing.
        return Subscription([connection, listening] {
            *listening = false;
            QObject::disconnect(connection);
        });
    });
}

} // namespace

// The base class is built before _products is bound, so the stream and the callbacks take the
// controller from the shell's registry instead of the member. They hold it by pointer or
// reference, so it must outlive them.
ProductCategoriesScreen::ProductCategoriesScreen(Shell shell, QWidget* parent)
    : SimpleListPage(
          shell,
          {
              .title = QStringLiteral("Categorías de productos"),
              .searchHint = QStringLiteral("Buscar categoría"),
              .itemsStream = categoriesStream(shell.registry.get<MinimarketProductController>()),
              .entityName = QStringLiteral("Categoría"),
              .onCreate = [products = &shell.registry.get<MinimarketProductController>()](
                              QString name) { return products->createCategory(std::move(name)); },
              .onUpdate =
                  [products = &shell.registry.get<MinimarketProductController>()](QString id, QString name) {
                      return products->renameCategory(std::move(id), std::move(name));
                  },
              .onDelete = [products = &shell.registry.get<MinimarketProductController>()](
                              QString id) { return products->removeCategory(std::move(id)); },
              .extraActions = {},
              .failureText = [](std::exception_ptr failure) { return failureSentence(failure); },
              // The model keeps a refusal rather than throwing it.
              .refusal =
                  [products = &shell.registry.get<MinimarketProductController>()] {
                      return products->failure();
                  },
          },
          parent)
    , _products(registry().get<MinimarketProductController>()) {
    setObjectName(QStringLiteral("productCategoriesScreen"));
}

void ProductCategoriesScreen::firstFrameShown() {
    // Started, not awaited: the list follows the model's notifications.
    runDetached(_products.load(), notices());
}
