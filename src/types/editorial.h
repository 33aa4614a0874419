#pragma once

#include "types/json_fields.h"

#include <QString>

// A publisher of the local inventory store.
struct Editorial {
    QString id{};
    QString name{};

    // Both "id" and "name" are required text.
    static Editorial fromMap(const Json& map);
    // "id", then "name".
    Json toMap() const;

    bool operator==(const Editorial&) const = default;
};
