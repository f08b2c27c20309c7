/*
 * Converts between JSON and C++ values that are reached only through a type description and an
 * untyped pointer. toJson and readValue are the recursive halves, each switching on the kind and
 * descending into list elements and record fields; the functions after them are the entry points.
 * The two readers differ in strictness: readList drops the items that do not fit and ignores
 * unknown fields, while readFile stops at the first misfit or unknown field. Reading writes
 * straight into the target, so a failed read can leave part of it changed.
 */
#include "engine/data/JsonRecords.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace eng::json_records {

namespace {

using ordered = nlohmann::ordered_json;
using json = nlohmann::json;

// `p` must point to a value of exactly the type that `t` describes, because the casts check
// nothing. ordered_json keeps fields in the order of the record's table, where the default json
// would sort them by name.
ordered toJson(const ValueType& t, const void* p) {
    switch (t.kind) {
        case ValueKind::Bool: return *static_cast<const bool*>(p);
        case ValueKind::Int32: return *static_cast<const std::int32_t*>(p);
        case ValueKind::Int64: return *static_cast<const std::int64_t*>(p);
        case ValueKind::Float: return *static_cast<const float*>(p);
        case ValueKind::Double: return *static_cast<const double*>(p);
        case ValueKind::String: return *static_cast<const std::string*>(p);
        case ValueKind::Enum: {
            // The first name with this value wins, so when two names share a value the later one
            // is not written.
            std::int64_t x = t.enumGet(p);
            for (const auto& [name, value] : t.enumValues)
                if (value == x) return name;
            return x;  // a value outside the table (set in code) stays a number
        }
        case ValueKind::List: {
            // Made as an array explicitly: an empty list is written as [] and not as null.
            ordered a = ordered::array();
            // The cast only satisfies listAt, which takes a mutable pointer; the elements are just
            // read.
            void* list = const_cast<void*>(p);
            for (std::size_t i = 0, n = t.listSize(p); i < n; ++i) a.push_back(toJson(*t.element, t.listAt(list, i)));
            return a;
        }
        case ValueKind::Record: {
            ordered o = ordered::object();
            for (const FieldInfo& f : t.record->fields) o[f.name] = toJson(*f.type, f.address(const_cast<void*>(p)));
            return o;
        }
        default: return nullptr;  // references and the like have no meaning outside the process
    }
}

// Reads one value; false with `why` when the JSON does not fit. `lenient`: null is an empty text.
bool readValue(const ValueType& t, void* p, const json& v, bool lenient, bool strictRecord, std::string& why) {
    // Each failure assigns `why` and returns false through the comma operator. The texts are
    // predicates without a subject, and each level puts its own in front: a strict read of
    // {"tags":["a",5]} gives "is not a text", then "item 1 is not a text", then "tags item 1 is
    // not a text".
    switch (t.kind) {
        case ValueKind::Bool:
            if (!v.is_boolean()) return why = "is not true or false", false;
            *static_cast<bool*>(p) = v.get<bool>();
            return true;
        case ValueKind::Int32:
        case ValueKind::Int64: {
            bool is32 = t.kind == ValueKind::Int32;
            std::int64_t lo = is32 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int64_t>::min();
            std::int64_t hi = is32 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int64_t>::max();
            bool fits = false;
            std::int64_t x = 0;
            // Unsigned has to be tested first, since is_number_integer is true for it as well. The
            // comparison is made in 64 unsigned bits before the cast, so a huge number cannot wrap
            // to a negative one and pass. For Int32, 3000000000 is above 2147483647 and is
            // refused. A float, even 3.0, enters neither branch and leaves `fits` false.
            if (v.is_number_unsigned()) {
                auto u = v.get<std::uint64_t>();
                fits = u <= static_cast<std::uint64_t>(hi);
                x = static_cast<std::int64_t>(u);
            } else if (v.is_number_integer()) {
                x = v.get<std::int64_t>();
                fits = x >= lo && x <= hi;
            }
            if (!fits) return why = is32 ? "is not an integer in 32 bits" : "is not an integer in 64 bits", false;
            if (is32) *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(x);
            else *static_cast<std::int64_t*>(p) = x;
            return true;
        }
        case ValueKind::Float:
        case ValueKind::Double:
            // Integers are accepted too: 3 reads as 3.0.
            if (!v.is_number()) return why = "is not a number", false;
            if (t.kind == ValueKind::Float) *static_cast<float*>(p) = v.get<float>();
            else *static_cast<double*>(p) = v.get<double>();
            return true;
        case ValueKind::String:
            if (lenient && v.is_null()) {
                static_cast<std::string*>(p)->clear();
                return true;
            }
            if (!v.is_string()) return why = lenient ? "is neither a text nor null" : "is not a text", false;
            *static_cast<std::string*>(p) = v.get<std::string>();
            return true;
        // Names must match exactly, case included. A number that belongs to no entry of the table
        // is refused.
        case ValueKind::Enum: {
            // A name of the table, or the number of one of its values.
            for (const auto& [name, value] : t.enumValues)
                if ((v.is_string() && v.get_ref<const std::string&>() == name) ||
                    (v.is_number_integer() && v.get<std::int64_t>() == value)) {
                    t.enumSet(p, value);
                    return true;
                }
            std::string names;
            for (const auto& e : t.enumValues) names += (names.empty() ? "" : ", ") + e.first;
            return why = "is not one of " + names, false;
        }
        case ValueKind::List: {
            if (!v.is_array()) return why = "is not an array", false;
            // Emptied before it is sized, so that the items are not read over old elements: a
            // record item that leaves out a field would otherwise keep what the earlier element
            // held there.
            t.listResize(p, 0);
            t.listResize(p, v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string inner;
                if (!readValue(*t.element, t.listAt(p, i), v[i], lenient, strictRecord, inner))
                    return why = "item " + std::to_string(i) + " " + inner, false;
            }
            return true;
        }
        case ValueKind::Record: {
            if (!v.is_object()) return why = "is not an object", false;
            // Driven by the keys of the JSON, not by the record's fields: a field that the JSON
            // leaves out keeps the value it had.
            for (auto it = v.begin(); it != v.end(); ++it) {
                const FieldInfo* f = t.record->field(it.key());
                if (!f) {
                    if (strictRecord) return why = "has an unknown field \"" + it.key() + "\"", false;
                    continue;
                }
                std::string inner;
                if (!readValue(*f->type, f->address(p), it.value(), lenient, strictRecord, inner))
                    return why = it.key() + " " + inner, false;
            }
            return true;
        }
        default: return why = "has a kind that JSON records do not hold", false;
    }
}

}  // namespace

// `value` must be an object of the type `record` describes. The result is a single line with
// non-ASCII text left unescaped; bytes that are not valid UTF-8 become the replacement character,
// where dump would by default throw.
std::string write(const RecordInfo& record, const void* value) {
    ordered o = ordered::object();
    for (const FieldInfo& f : record.fields) o[f.name] = toJson(*f.type, f.address(const_cast<void*>(value)));
    return o.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

bool readList(std::string_view text, std::size_t maxBytes, const ValueType& listType, void* list, std::string& error,
              std::vector<std::string>* skipped) {
    // Done before any check, so after a failure the caller finds an empty list and not the
    // previous content.
    listType.listResize(list, 0);
    // The limit is tested before parsing, so an oversized text costs no parse. A text of exactly
    // maxBytes is accepted.
    if (text.size() > maxBytes) {
        error = "the reply is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = text.empty() ? "the reply is empty" : "the reply is not valid JSON";
        return false;
    }
    if (!doc.is_array()) {
        error = std::string("the reply is not a JSON array but ") + doc.type_name();
        return false;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        // Adds one slot to read into; it counts only once the item fits. With items good, bad,
        // good, the list grows to 1, then to 2 and back to 1, then to 2 again: the third item
        // lands at index 1, and the message for the second says "item 1", its place in the JSON.
        listType.listResize(list, kept + 1);
        std::string why;
        if (readValue(*listType.element, listType.listAt(list, kept), doc[i], true, false, why)) {
            ++kept;
        } else {
            // Removes the slot together with whatever the failed read had already written into it.
            listType.listResize(list, kept);
            if (skipped) skipped->push_back("item " + std::to_string(i) + ": " + why);
        }
    }
    // True even when every item was dropped; the caller learns of that only through `skipped`,
    // which is appended to and may be null.
    return true;
}

// Fields that the text leaves out keep their values, so the caller can fill `value` with defaults
// first. After an error the fields read before it have already been changed.
bool readFile(std::string_view text, const RecordInfo& record, void* value, const std::string& file, std::string& error) {
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = file + ": invalid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = file + ": expected an object of " + record.name;
        return false;
    }
    // The default json iterates in key order, so with several misfits the one reported is the
    // first by name, not the first in the text.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const FieldInfo* f = record.field(it.key());
        if (!f) {
            error = file + ": /" + it.key() + ": unknown field \"" + it.key() + "\" of " + record.name;
            return false;
        }
        std::string why;
        if (!readValue(*f->type, f->address(value), it.value(), false, true, why)) {
            // For a file "a.json" whose numeric field "hp" holds a text, this reads "a.json: /hp:
            // hp is not a number".
            error = file + ": /" + it.key() + ": " + it.key() + " " + why;
            return false;
        }
    }
    return true;
}

}  // namespace eng::json_records
