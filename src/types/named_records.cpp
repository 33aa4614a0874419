// The three records made of an identifier and a name.

#include "types/autor.h"
#include "types/categoria.h"
#include "types/editorial.h"

using namespace json_fields;

// Throws when "id" is absent, so a document holding only "name" needs its identifier put in first,
// as rowDocument can do.
Categoria Categoria::fromMap(const Json& map) {
    return {.id = requiredText(map, "id"), .name = requiredText(map, "name")};
}

Json Categoria::toMap() const {
    // Each inner pair starts with a string, so the braces build an object and not an array.
    return {{"id", toUtf8(id)}, {"name", toUtf8(name)}};
}

Editorial Editorial::fromMap(const Json& map) {
    return {.id = requiredText(map, "id"), .name = requiredText(map, "name")};
}

Json Editorial::toMap() const {
    return {{"id", toUtf8(id)}, {"name", toUtf8(name)}};
}

Autor Autor::fromMap(const Json& map) {
    return {
        .id = requiredText(map, "id"), .name = requiredText(map, "name"), .role = optionalText(map, "role")};
}

// A missing role is written as null, which fromMap reads back as none.
Json Autor::toMap() const {
    return {{"id", toUtf8(id)}, {"name", toUtf8(name)}, {"role", orNull(role, toUtf8)}};
}
