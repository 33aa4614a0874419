#pragma once

#include "types/json_fields.h"

#include <QString>
#include <optional>

// An author of the local inventory store, with the role they had in a book when a product names them.
struct Autor {
    QString id{};
    QString name{};
    std::optional<QString> role{};

    // "id" and "name" are required text; "role" is optional text.
    static Autor fromMap(const Json& map);
    // "id", "name", then "role" (null when there is none).
    Json toMap() const;

    bool operator==(const Autor&) const = default;
};
