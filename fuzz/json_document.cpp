// The scene builder's JSON document against nlohmann::json::parse: any text either parses in both
// into the same values of the same kinds with members in the same order, or fails in both with
// the same error text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/JsonDocument.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Signedness counts as a kind: nlohmann reads 5 as unsigned and -5 as integer, so the two must not
// be merged. The default is reached only by objects, since parsed text never yields binary values
// and a failed parse throws.
eng::JsonValue::Type kindOf(const nlohmann::json& j) {
    using T = eng::JsonValue::Type;
    switch (j.type()) {
        case nlohmann::json::value_t::null: return T::Null;
        case nlohmann::json::value_t::boolean: return T::Boolean;
        case nlohmann::json::value_t::number_integer: return T::Integer;
        case nlohmann::json::value_t::number_unsigned: return T::Unsigned;
        case nlohmann::json::value_t::number_float: return T::Float;
        case nlohmann::json::value_t::string: return T::String;
        case nlohmann::json::value_t::array: return T::Array;
        default: return T::Object;
    }
}

// Compared without recursion: the texts may nest deeply.
void compare(const eng::JsonValue& root, const nlohmann::json& expected) {
    std::vector<std::pair<const eng::JsonValue*, const nlohmann::json*>> todo{{&root, &expected}};
    while (!todo.empty()) {
        // Copies the pair, because a reference into the vector would dangle after pop_back.
        auto [v, j] = todo.back();
        todo.pop_back();
        check(v->type() == kindOf(*j));
        // Equal sizes are what let the loops below step through both sides together without
        // running past the end of `v`.
        check(v->size() == j->size());
        if (j->is_object()) {
            auto it = v->begin();
            // nlohmann::json keeps members sorted by key, so {"b":1,"a":2} must come out as a,
            // then b.
            for (auto m = j->begin(); m != j->end(); ++m, ++it) {
                check(it.key() == m.key());
                // Compares addresses: lookup by key must land on the very member that iteration
                // reached, not merely an equal one.
                check(&*v->find(m.key()) == &it.value());
                todo.push_back({&it.value(), &m.value()});
            }
            check(it == v->end());
        } else if (j->is_array()) {
            for (std::size_t i = 0; i < j->size(); ++i) todo.push_back({&(*v)[i], &(*j)[i]});
        } else {
            // Comparing the written text also tells -0.0 from 0.0, which == would not.
            check(v->dump() == j->dump());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json expected;
    std::string expectedError;
    try {
        expected = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        expectedError = e.what();
    }
    std::string error;
    auto doc = eng::JsonDocument::parse(text, error);
    if (!expectedError.empty()) {
        check(!doc && error == expectedError);
        return 0;
    }
    check(doc.has_value());
    compare(doc->root(), expected);
    return 0;
}
