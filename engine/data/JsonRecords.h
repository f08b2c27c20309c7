#pragma once
// Described records (structs with a `describe`, see engine/core/Reflection.h) to and from JSON text
// that comes from outside: request bodies, server replies, settings assets.
//
// - `toCompactJson(record)`: one compact object (no spaces, no line breaks), keys in the record's
//   field order; texts with standard JSON escaping, invalid UTF-8 bytes replaced by U+FFFD (never
//   throws); numbers in ASCII decimal whatever the locale. Field kinds: bool, int32, int64, float,
//   double, string, enums (written by name; read from a name of the table or the number of one of
//   its values), lists of those.
// - `readRecordList<R>(text, …)`: the text must be one JSON array (at most `maxBytes`), else it is
//   unreadable (nothing returned, `error` says why). Each item must be an object; for each field of
//   R the item may hold: a string or null for a text field (null reads as ""), an integer in range
//   for an integer field, a number for a real, true/false for a flag. A missing key keeps the
//   field's default and unknown keys are ignored. An item that breaks these rules is skipped and
//   its reason added to `skipped` ("item 3: score is not an integer in 32 bits").
// - `readRecordFile(text, record, file, error)`: a settings asset: one object whose keys must be
//   fields of the record (unknown keys and wrong kinds are errors naming the file and the key).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

namespace eng {

namespace json_records {
std::string write(const RecordInfo& record, const void* value);
// `list` is a std::vector of the record, handled through `listType`.
bool readList(std::string_view text, std::size_t maxBytes, const ValueType& listType, void* list, std::string& error,
              std::vector<std::string>* skipped);
bool readFile(std::string_view text, const RecordInfo& record, void* value, const std::string& file, std::string& error);
}  // namespace json_records

template <class R>
std::string toCompactJson(const R& record) {
    return json_records::write(*detail::valueTypeOf<R>()->record, &record);
}

template <class R>
std::optional<std::vector<R>> readRecordList(std::string_view text, std::size_t maxBytes, std::string& error,
                                             std::vector<std::string>* skipped = nullptr) {
    std::vector<R> out;
    if (!json_records::readList(text, maxBytes, *detail::valueTypeOf<std::vector<R>>(), &out, error, skipped))
        return std::nullopt;
    return out;
}

template <class R>
bool readRecordFile(std::string_view text, R& record, const std::string& file, std::string& error) {
    return json_records::readFile(text, *detail::valueTypeOf<R>()->record, &record, file, error);
}

}  // namespace eng
