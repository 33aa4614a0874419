#pragma once

#include "types/json_fields.h"

#include <QString>

// A category of the local inventory store. Its identifier is the decimal text of its row's id; a stored
// category document holds only "name".
struct Categoria {
    QString id{};
    QString name{};

    // Both "id" and "name" are required text.
    static Categoria fromMap(const Json& map);
    // "id", then "name".
    Json toMap() const;

    bool operator==(const Categoria&) const = default;
};
