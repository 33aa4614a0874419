#pragma once

#include "controllers/observable_model.h"
#include "services/event_stream.h"

class OfflineDataService;

// Follows the sale lists of the catalogue data service and notifies on each; keeps none of them.
class SalesController : public ObservableModel {
    Q_OBJECT

public:
    explicit SalesController(OfflineDataService& service, QObject* parent = nullptr);
    ~SalesController() override;

    // (Re)subscribes to the sale lists.
    void init();
    // Ends the subscription; the model notifies no more.
    void dispose();

private:
    OfflineDataService& _service;
    Subscription _subscription;
};
