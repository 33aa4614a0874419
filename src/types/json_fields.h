#pragma once

#include "minimarket/domain/instant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The JSON documents of the local inventory store are read and written with member order kept, so that a
// document rewritten by the program keeps its other members where they were.
using Json = nlohmann::ordered_json;

// A document that does not decode as the record it should hold. The whole list it belongs to fails.
class RecordDecodeError : public std::runtime_error {
public:
    explicit RecordDecodeError(const std::string& message)
        : std::runtime_error(message) {}
};

// Reading the members of a record document. A member that is absent and one that holds null are the same
// thing: "none". Every reader throws RecordDecodeError when the member holds a value of another type.
namespace json_fields {

// The member's value, or nothing when it is absent or null. The value must be a JSON object.
const Json* member(const Json& object, std::string_view key);

// The value itself, which must be a JSON object; `what` names it in the error.
const Json& requireObject(const Json& value, std::string_view what);

// A JSON string.
QString requiredText(const Json& object, std::string_view key);
std::optional<QString> optionalText(const Json& object, std::string_view key);

// Any JSON number, truncated toward zero (12.9 gives 12, -3.7 gives -3). A number outside the 64-bit
// integer range fails like a value of the wrong type.
std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view key);
std::int64_t integerOrZero(const Json& object, std::string_view key);

// A JSON number written without fraction or exponent, within the 64-bit integer range.
std::optional<std::int64_t> optionalWholeInteger(const Json& object, std::string_view key);

// JSON true or false; none gives false.
bool booleanOrFalse(const Json& object, std::string_view key);

// Any JSON value as text: a string as it is, a number or boolean as written, an object or array as
// compact JSON.
std::optional<QString> optionalTextForm(const Json& object, std::string_view key);

// A string holding an ISO 8601 date-time; text that does not parse fails.
std::optional<Instant> optionalDateTime(const Json& object, std::string_view key);

// A JSON array whose every element is an object decoded by `decode`.
template <typename Record>
std::optional<std::vector<Record>> optionalObjectList(const Json& object, std::string_view key,
                                                      Record (*decode)(const Json&)) {
    const Json* array = member(object, key);
    if (array == nullptr) {
        return std::nullopt;
    }
    if (!array->is_array()) {
        throw RecordDecodeError("\"" + std::string(key) + "\" is not a list");
    }
    std::vector<Record> records;
    records.reserve(array->size());
    for (const Json& element : *array) {
        records.push_back(decode(requireObject(element, key)));
    }
    return records;
}

// Text and JSON strings, both UTF-8.
QString toQString(const std::string& utf8);
std::string toUtf8(const QString& text);

// An optional value as JSON, null when absent.
template <typename T, typename Encode> Json orNull(const std::optional<T>& value, Encode encode) {
    return value ? Json(encode(*value)) : Json(nullptr);
}

} // namespace json_fields

// The document of a stored row: the `data` text parsed as a JSON object, with the row's identifier put
// under `idKey` in place of whatever the document holds there. Throws RecordDecodeError when the text
// is not a JSON object.
Json rowDocument(std::string_view data, std::string_view idKey, Json id);
