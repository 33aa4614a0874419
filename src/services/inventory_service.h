#pragma once

#include "services/event_stream.h"
#include "types/producto.h"

#include <QCoro/QCoroTask>
#include <vector>

using Productos = std::vector<Producto>;

// The inventory store of the older catalogue: the product list of the local inventory file, published
// on a stream.
class InventoryService {
public:
    virtual ~InventoryService() = default;

    // The product lists read from now on.
    virtual Stream<Productos> productosStream() = 0;

    // Closes the connection and reads the products again from the file as it now is.
    virtual QCoro::Task<> reload() = 0;
    // Closes the connection and opens none until endHold(); meanwhile every read waits.
    virtual QCoro::Task<> closeAndHold() = 0;
    virtual void endHold() = 0;

    // Closes the products stream and the connection.
    virtual void dispose() = 0;
};
