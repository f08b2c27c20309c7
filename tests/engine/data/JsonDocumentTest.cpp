// The scene builder's JSON document reads every text as nlohmann::json::parse does: the same
// values of the same kinds, members in the same order (repeated keys keeping the later value),
// and the same error text for what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/JsonDocument.h"

using eng::JsonDocument;
using eng::JsonValue;

namespace {

// nlohmann stores a non-negative integer as unsigned and a negative one as signed, so the two
// kinds are kept apart here as well. The default branch stands for objects: parsing JSON text
// yields no other remaining kind.
JsonValue::Type kindOf(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return JsonValue::Type::Null;
        case nlohmann::json::value_t::boolean: return JsonValue::Type::Boolean;
        case nlohmann::json::value_t::number_integer: return JsonValue::Type::Integer;
        case nlohmann::json::value_t::number_unsigned: return JsonValue::Type::Unsigned;
        case nlohmann::json::value_t::number_float: return JsonValue::Type::Float;
        case nlohmann::json::value_t::string: return JsonValue::Type::String;
        case nlohmann::json::value_t::array: return JsonValue::Type::Array;
        default: return JsonValue::Type::Object;
    }
}

// Same kinds, values, sizes and member order all the way down; the path names the first difference.
void expectSame(const JsonValue& v, const nlohmann::json& j, const std::string& path = "") {
    SCOPED_TRACE(path.empty() ? "/" : path);
    // Kind and size are fatal checks because the code below walks both sides in step and indexes
    // by j's size. They end this call alone; the caller goes on with the next sibling.
    ASSERT_EQ(v.type(), kindOf(j));
    ASSERT_EQ(v.size(), j.size());
    if (j.is_object()) {
        auto it = v.begin();
        for (auto& [key, value] : j.items()) {
            ASSERT_EQ(std::string(it.key()), key);
            EXPECT_TRUE(v.contains(key));
            // Compares addresses, not values: lookup by key must land on the very element the
            // iterator stands on, which also settles which of several repeated keys is kept.
            EXPECT_EQ(&v.at(key), &it.value());
            expectSame(it.value(), value, path + "/" + key);
            ++it;
        }
        EXPECT_TRUE(it == v.end());
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) expectSame(v[i], j[i], path + "/" + std::to_string(i));
    } else {
        EXPECT_EQ(v.dump(), j.dump());
        // The typed reads are made just for matching kinds, since nlohmann throws when asked for a
        // value of another kind.
        if (j.is_string()) {
            EXPECT_EQ(v.get<std::string>(), j.get<std::string>());
        }
        if (j.is_boolean()) {
            EXPECT_EQ(v.get<bool>(), j.get<bool>());
        }
        if (j.is_number()) {
            EXPECT_EQ(v.get<double>(), j.get<double>());
            EXPECT_EQ(v.get<std::int64_t>(), j.get<std::int64_t>());
            EXPECT_EQ(v.get<float>(), j.get<float>());
        }
    }
}

}  // namespace

TEST(JsonDocument, ReadsAsNlohmannDoes) {
    // The numbers sit on the edges between kinds: 18446744073709551615 is the largest unsigned
    // 64-bit value and one more becomes a float, as does one below -9223372036854775808. 1e-400 is
    // too small for a double and reads as zero rather than failing. In the first text the later
    // "b" wins, so its value is 3. The last text starts with a UTF-8 byte order mark, which is
    // skipped.
    const std::vector<std::string> texts = {
        R"({"b": 1, "a": 2, "b": 3, "c": {"z": [], "y": {}, "z": [1, [2, {"k": null}]]}})",  // repeats
        R"({"é": 1, "Z": 2, "a": 3, "": 4, "aa": 5, "a\u0000b": 6, "~1/": 7})",          // byte order
        R"([0, -0, 5.0, 1e3, -12, 2.5e-3, 18446744073709551615, 18446744073709551616, 9223372036854775807,
            -9223372036854775808, -9223372036854775809, 1e-400, 0.1, 1E+2, true, false, null])",
        R"(["", "plain", "\"\\\/\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "a\u0000b", "Tiếng Việt"])",
        " \t\r\n {\"spaced\" : [ 1 , 2 ] } \n",
        "[[], {}, [[]], {\"a\": {}}, [{}, []]]",
        "42", "\"just a string\"", "null", "-1.5", "\xef\xbb\xbf[1]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        std::string error;
        auto doc = JsonDocument::parse(text, error);
        ASSERT_TRUE(doc) << error;
        expectSame(doc->root(), nlohmann::json::parse(text));
    }
}

TEST(JsonDocument, DeepNestingParsesWithoutRecursion) {
    // A parser that called itself for each bracket would need 100,000 nested calls here. The check
    // walks down with a pointer for the same reason; expectSame recurses and would itself go that
    // deep.
    const std::size_t depth = 100000;
    std::string error;
    auto doc = JsonDocument::parse(std::string(depth, '[') + "{\"k\": 1}" + std::string(depth, ']'), error);
    ASSERT_TRUE(doc) << error;
    const JsonValue* v = &doc->root();
    for (std::size_t i = 0; i < depth; ++i) {
        ASSERT_TRUE(v->is_array() && v->size() == 1) << "at depth " << i;
        v = &(*v)[0];
    }
    EXPECT_EQ(v->at("k").get<int>(), 1);
}

TEST(JsonDocument, RefusesWhatNlohmannRefusesWithItsText) {
    // The quoted fragments hold, in turn, a raw control character, a byte that cannot occur in
    // UTF-8, a sequence cut off after its first byte, half of a surrogate pair and an unknown
    // escape. 1e400 is well-formed but too large for a double.
    const std::vector<std::string> texts = {
        "", "{", "[1,]", R"({"a" 1})", "01", "1e400", "-", "1.", ".5", "+1", "{} x", "[1] [2]",
        "\"\x01\"", "\"\xff\"", "\"\xc3\"", R"("\ud800")", R"("\x")", "// c\n{}", "{\"a\": tru}",
        "\xef\xbb\xbf{\"bom\": 1} x", R"({"a": 1,})", "[" + std::string(3000, '{') + "]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        std::string expected;
        // The expected text is taken from nlohmann at run time, so it follows the library in use.
        // The handler names the base exception because an oversized number is reported as out of
        // range, not as a parse error.
        try {
            const nlohmann::json accepted = nlohmann::json::parse(text);
            // Reached if nlohmann takes the text, which would mean the sample is in the wrong
            // list; FAIL then ends the test.
            FAIL() << "nlohmann accepted it: " << accepted.dump();
        } catch (const nlohmann::json::exception& e) {
            expected = e.what();
        }
        std::string error;
        EXPECT_FALSE(JsonDocument::parse(text, error));
        EXPECT_EQ(error, expected);
    }
}

TEST(JsonDocument, ValuesStayWhereTheyAreWhenTheDocumentMoves) {
    std::string error;
    auto doc = JsonDocument::parse(R"({"list": [1, 2, 3], "name": "x"})", error);
    ASSERT_TRUE(doc);
    // The iterator is dereferenced and its address taken, giving a plain pointer into the
    // document's storage to hold across the move.
    const JsonValue* list = &*doc->root().find("list");
    JsonDocument moved = std::move(*doc);
    // The same address after the move means the values changed owner without being copied.
    // Pointers taken earlier stay usable for as long as the new owner lives.
    EXPECT_EQ(&moved.root().at("list"), list);
    EXPECT_EQ((*list)[2].get<int>(), 3);
    EXPECT_EQ(moved.root().at("name").str(), "x");
    EXPECT_TRUE(moved.root().find("missing") == moved.root().end());
    EXPECT_TRUE((*list).begin() == (*list).end());  // an array has no members
}
