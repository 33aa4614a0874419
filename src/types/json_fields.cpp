/*
 * Reads typed values out of JSON documents and turns the text of a stored row into such a
 * document. The readers look a key up through member, which folds an absent member and a null one
 * into the same result, and then check the type before converting. Mismatches are reported as
 * RecordDecodeError, so a caller has one kind of failure to handle for bad data. The document
 * given to a reader must be an object, which rowDocument and requireObject establish.
 */
#include "types/json_fields.h"

#include "minimarket/domain/errors.h"
#include "minimarket/infrastructure/sqlite/timestamp_text.h"

#include <cmath>
#include <limits>

namespace json_fields {

namespace {

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw RecordDecodeError("\"" + std::string(key) + "\" is not " + expected);
}

// 2^63 as a double: every double below it and at or above its negative fits in 64 bits.
constexpr double integerLimit = 9223372036854775808.0;

// Writing a value out recurses once per level of nesting; deeper values are refused rather than
// written, so that no document can exhaust the stack.
constexpr std::size_t maxTextFormDepth = 256;

// Walks the value with its own list instead of recursion, so the check itself cannot exhaust the
// stack. The outermost value is at depth 1, so [[5]] reaches depth 3.
bool nestedDeeperThan(const Json& value, std::size_t limit) {
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) {
            return true;
        }
        if (current->is_structured()) {
            for (const Json& child : *current) {
                pending.emplace_back(&child, depth + 1);
            }
        }
    }
    return false;
}

// The library reports unsigned numbers as integers too, so the two are told apart first.
// 9223372036854775808 is one past the signed maximum and gives nothing, as does 3.0, which is held
// as a float.
std::optional<std::int64_t> wholeNumber(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(unsignedValue);
        }
    }
    return std::nullopt;
}

} // namespace

// The result points into `object`, so it is valid only while that document is alive and unchanged.
const Json* member(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const Json& requireObject(const Json& value, std::string_view what) {
    if (!value.is_object()) {
        throw RecordDecodeError("\"" + std::string(what) + "\" is not an object");
    }
    return value;
}

// A null member counts as missing, a wrong type fails inside optionalText, and an empty string is
// accepted.
QString requiredText(const Json& object, std::string_view key) {
    auto text = optionalText(object, key);
    if (!text) {
        throw RecordDecodeError("\"" + std::string(key) + "\" is missing");
    }
    return std::move(*text);
}

std::optional<QString> optionalText(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, "a string");
    }
    return toQString(value->get_ref<const std::string&>());
}

std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Only floats go through double; whole numbers are read directly, because a double cannot hold
    // every integer above 2^53 exactly.
    if (value->is_number_float()) {
        // The range is tested before the cast, because casting an out-of-range double to an
        // integer is undefined.
        const double number = value->get<double>();
        // NaN fails both comparisons.
        if (number >= -integerLimit && number < integerLimit) {
            return static_cast<std::int64_t>(number);
        }
        wrongType(key, "a number within the 64-bit integer range");
    }
    if (!value->is_number()) {
        wrongType(key, "a number");
    }
    if (const auto whole = wholeNumber(*value)) {
        return whole;
    }
    wrongType(key, "a number within the 64-bit integer range");
}

std::int64_t integerOrZero(const Json& object, std::string_view key) {
    return optionalInteger(object, key).value_or(0);
}

std::optional<std::int64_t> optionalWholeInteger(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // A float is refused even when its value is whole: 12.0 fails here, while optionalInteger
    // gives 12.
    if (const auto whole = wholeNumber(*value)) {
        return whole;
    }
    wrongType(key, "an integer within the 64-bit range");
}

bool booleanOrFalse(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return false;
    }
    if (!value->is_boolean()) {
        wrongType(key, "true or false");
    }
    return value->get<bool>();
}

std::optional<QString> optionalTextForm(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return toQString(value->get_ref<const std::string&>());
    }
    if (nestedDeeperThan(*value, maxTextFormDepth)) {
        wrongType(key, "a value of reasonable depth");
    }
    // The replace handler writes a replacement character for invalid UTF-8, where the default
    // would throw.
    return toQString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Instant> optionalDateTime(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, "a string");
    }
    const std::string& text = value->get_ref<const std::string&>();
    // Turns the parser's InvalidArgument into the error that the other readers throw, with the key
    // and the text in its message.
    try {
        return parseTimestampText(text);
    } catch (const InvalidArgument&) {
        throw RecordDecodeError("\"" + std::string(key) + "\" is not a date-time: " + text);
    }
}

QString toQString(const std::string& utf8) {
    // Passing the size keeps any text after an embedded NUL.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toUtf8(const QString& text) {
    return text.toStdString();
}

} // namespace json_fields

Json rowDocument(std::string_view data, std::string_view idKey, Json id) {
    Json document;
    try {
        document = Json::parse(data);
    } catch (const Json::exception& notJson) {
        // A syntax error, or a number too large for a double.
        throw RecordDecodeError(notJson.what());
    }
    // Comes before the assignment below, which would turn a document of plain null into an object.
    if (!document.is_object()) {
        throw RecordDecodeError(std::string("The stored document is not a JSON object but ") +
                                document.type_name());
    }
    // Replaces the value where the key stands, or appends the key at the end:
    // {"id":"x","name":"A"} with id "7" becomes {"id":"7","name":"A"}.
    document[std::string(idKey)] = std::move(id);
    return document;
}
