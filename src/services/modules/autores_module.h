#pragma once

#include "services/event_stream.h"
#include "types/autor.h"

#include <vector>

using Autores = std::vector<Autor>;

// The authors part of the catalogue data service.
class AutoresModule {
public:
    virtual ~AutoresModule() = default;

    // The current author list first, once there is one, then every later list.
    virtual Stream<Autores> autoresStream() = 0;
};
