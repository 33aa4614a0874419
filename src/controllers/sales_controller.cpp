/*
 * Passes each sale list or stream error on as a bare changed() signal, from init() until
 * dispose().
 */
#include "controllers/sales_controller.h"

#include "services/offline_data_service.h"

SalesController::SalesController(OfflineDataService& service, QObject* parent)
    : ObservableModel(parent)
    , _service(service) {}

SalesController::~SalesController() {
    dispose();
}

void SalesController::init() {
    emit changed();
    _subscription.cancel();
    _subscription = _service.ventasStream().listen({
        .onData = [this](const Ventas&) { emit changed(); },
        .onError = [this](const QString&) { emit changed(); },
        .onDone = {},
    });
}

void SalesController::dispose() {
    _subscription.cancel();
    // Blocking outlasts the cancelled subscription: even a later init() would not make changed()
    // heard.
    blockSignals(true);
}
