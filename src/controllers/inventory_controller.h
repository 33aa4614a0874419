#pragma once

#include "controllers/observable_model.h"
#include "services/event_stream.h"

class InventoryService;

// Follows the product lists of the inventory store and notifies on each; keeps none of them.
class InventoryController : public ObservableModel {
    Q_OBJECT

public:
    explicit InventoryController(InventoryService& service, QObject* parent = nullptr);

    // (Re)subscribes to the product lists; each one is counted on the standard output.
    void init();

private:
    InventoryService& _service;
    Subscription _subscription;
};
