#pragma once

#include "services/event_stream.h"
#include "types/editorial.h"

#include <vector>

using Editoriales = std::vector<Editorial>;

// The publishers part of the catalogue data service.
class EditorialModule {
public:
    virtual ~EditorialModule() = default;

    // The current publisher list first, once there is one, then every later list.
    virtual Stream<Editoriales> editorialesStream() = 0;
};
