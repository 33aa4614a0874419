/*
 * Converts a book between its JSON document and a Producto, handing the nested publisher, authors
 * and categories to their own fromMap and toMap. An error in a nested record fails the whole
 * product. toJson builds a new document from the ten fields, so other members of a document that
 * was read do not appear in it.
 */
#include "types/producto.h"

using namespace json_fields;

namespace {

template <typename Record> Json encodeList(const std::vector<Record>& records) {
    // Starts as an array so that an empty list is written as [] and not as null, which would read
    // back as absent.
    Json array = Json::array();
    for (const Record& record : records) {
        array.push_back(record.toMap());
    }
    return array;
}

} // namespace

Producto Producto::fromJson(const Json& json) {
    // Runs first because member needs an object.
    requireObject(json, "producto");
    const Json* editorial = member(json, "editorial");
    // The integer readers differ: an item_id of 12.9 is refused, while a unit_price of 12.9
    // becomes 12.
    return {
        .itemId = optionalWholeInteger(json, "item_id"),
        .name = optionalText(json, "name"),
        .isbn13 = optionalText(json, "isbn13"),
        .unitPrice = optionalInteger(json, "unit_price"),
        .editorial = editorial ? std::optional(Editorial::fromMap(requireObject(*editorial, "editorial")))
                               : std::nullopt,
        .authors = optionalObjectList(json, "authors", &Autor::fromMap),
        .categories = optionalObjectList(json, "categories", &Categoria::fromMap),
        .quantity = optionalInteger(json, "quantity"),
        .stockThreshold = optionalInteger(json, "stock_threshold"),
        .consignment = booleanOrFalse(json, "consignment"),
    };
}

Json Producto::toJson() const {
    const auto number = [](std::int64_t value) {
        return Json(value);
    };
    const auto text = [](const QString& value) {
        return Json(toUtf8(value));
    };
    // consignment has no absent state, so a document read without it is written back with false.
    return {
        {"item_id", orNull(itemId, number)},
        {"name", orNull(name, text)},
        {"isbn13", orNull(isbn13, text)},
        {"unit_price", orNull(unitPrice, number)},
        {"quantity", orNull(quantity, number)},
        {"stock_threshold", orNull(stockThreshold, number)},
        {"consignment", consignment},
        {"editorial", orNull(editorial, [](const Editorial& value) { return value.toMap(); })},
        {"authors", orNull(authors, encodeList<Autor>)},
        {"categories", orNull(categories, encodeList<Categoria>)},
    };
}
