#pragma once

#include "types/autor.h"
#include "types/categoria.h"
#include "types/editorial.h"
#include "types/json_fields.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// A book of the local inventory store. Every field but `consignment` may be absent.
struct Producto {
    std::optional<std::int64_t> itemId{};
    std::optional<QString> name{};
    std::optional<QString> isbn13{};
    std::optional<std::int64_t> unitPrice{};
    std::optional<Editorial> editorial{};
    std::optional<std::vector<Autor>> authors{};
    std::optional<std::vector<Categoria>> categories{};
    std::optional<std::int64_t> quantity{};
    std::optional<std::int64_t> stockThreshold{};
    bool consignment = false;

    // Decodes a product document; throws RecordDecodeError when a member has the wrong type.
    static Producto fromJson(const Json& json);
    // All ten keys, in the stored order, with null for what is absent.
    Json toJson() const;

    bool operator==(const Producto&) const = default;
};
