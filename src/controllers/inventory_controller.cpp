/*
 * Turns each product list or stream error into a changed() signal, after one emitted at once by
 * init().
 */
#include "controllers/inventory_controller.h"

#include "services/inventory_service.h"

#include <cstdio>

InventoryController::InventoryController(InventoryService& service, QObject* parent)
    : ObservableModel(parent)
    , _service(service) {}

void InventoryController::init() {
    emit changed();
    // Cancelled first, so that a repeated init() does not notify twice for each list.
    _subscription.cancel();
    _subscription = _service.productosStream().listen({
        .onData =
            [this](const Productos& productos) {
                std::printf("Stream received %zu products\n", productos.size());
                std::fflush(stdout);
                emit changed();
            },
        .onError = [this](const QString&) { emit changed(); },
        .onDone = {},
    });
}
