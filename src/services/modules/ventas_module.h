#pragma once

#include "services/event_stream.h"
#include "types/venta.h"

#include <vector>

using Ventas = std::vector<Venta>;

// The sales part of the catalogue data service.
class VentasModule {
public:
    virtual ~VentasModule() = default;

    // The current sale list first, once there is one, then every later list; newest sale first.
    virtual Stream<Ventas> ventasStream() = 0;
};
