/*
 * Builds a JsonDocument from parser events without an intermediate tree. Scalars and closed
 * structures pass through `add`, which puts them on the shared stack, or in `root` when nothing is
 * open; closing a structure moves its part of the stack into the arena and adds the result to its
 * parent. Object members are sorted by key at that point, and JsonValue::find relies on it for its
 * binary search. Strings, keys, elements and members all lie in the arena, so the values are plain
 * views and pointers that need no destructor.
 */
#include "engine/data/JsonDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <new>

namespace eng {

void* JsonDocument::Arena::take(std::size_t bytes, std::size_t align) {
    // The distance to the next aligned address: at address 13 with alignment 8 it is (8 - 5) % 8 =
    // 3. The outer remainder makes it 0 when the address is aligned already.
    std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(next) % align) % align;
    if (!next || pad + bytes > left) {
        // The first block has the size set by the caller, later ones at least double. Adding
        // `align` to the request guarantees that it fits even when the new block's start needs
        // padding. What was left of the old block is given up, but the block stays where it is, so
        // earlier pointers hold.
        blockSize = std::max(blocks.empty() ? blockSize : blockSize * 2, bytes + align);
        blocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[blockSize]));  // left uninitialised
        next = blocks.back().get();
        left = blockSize;
        pad = (align - reinterpret_cast<std::uintptr_t>(next) % align) % align;
    }
    std::byte* out = next + pad;
    next = out + bytes;
    left -= pad + bytes;
    return out;
}

// nlohmann's parser calls these as it reads (its SAX interface). Open arrays and objects keep
// their elements on one shared stack; a closed one is copied into the arena at its final size.
struct JsonDocumentSax {
    using json = nlohmann::json;

    JsonDocument::Arena& arena;
    std::vector<JsonMember> stack;  // elements of the open structures (keys empty in arrays)
    struct Open {
        std::size_t start;
        std::string_view key;  // the structure's own key in its parent object
        bool object;
    };
    // Innermost structure last; `start` is where its elements begin on the stack.
    std::vector<Open> open;
    // The key most recently read, a view into the arena.
    std::string_view key_;
    JsonValue root;
    std::string error;

    template <class T>
    T* take(std::size_t n) {
        // Raw storage only: the caller constructs the elements in it. Zero elements give a null
        // pointer, which is what an empty array or object then holds, with a count of 0.
        return n ? static_cast<T*>(arena.take(n * sizeof(T), alignof(T))) : nullptr;
    }
    // The text belongs to the parser, which reuses its buffer for later tokens, so a view of it
    // would not last.
    std::string_view copy(const std::string& s) {
        if (s.empty()) return {};
        char* p = take<char>(s.size());
        std::memcpy(p, s.data(), s.size());
        return {p, s.size()};
    }
    bool add(const JsonValue& v) {
        if (open.empty())
            root = v;
        else
            stack.push_back(JsonMember{open.back().object ? key_ : std::string_view(), v});
        return true;
    }
    static JsonValue scalar(JsonValue::Type t) {
        JsonValue v;
        v.type_ = t;
        return v;
    }

    bool null() { return add(scalar(JsonValue::Type::Null)); }
    bool boolean(bool b) {
        JsonValue v = scalar(JsonValue::Type::Boolean);
        v.bool_ = b;
        return add(v);
    }
    bool number_integer(json::number_integer_t x) {
        JsonValue v = scalar(JsonValue::Type::Integer);
        v.int_ = x;
        return add(v);
    }
    bool number_unsigned(json::number_unsigned_t x) {
        JsonValue v = scalar(JsonValue::Type::Unsigned);
        v.uint_ = x;
        return add(v);
    }
    bool number_float(json::number_float_t x, const json::string_t&) {
        JsonValue v = scalar(JsonValue::Type::Float);
        v.float_ = x;
        return add(v);
    }
    bool string(json::string_t& s) {
        JsonValue v = scalar(JsonValue::Type::String);
        std::string_view c = copy(s);
        v.chars_ = c.data();
        v.count_ = c.size();
        return add(v);
    }
    bool binary(json::binary_t&) { return false; }  // not produced by the text parser
    bool key(json::string_t& k) {
        key_ = copy(k);
        return true;
    }
    bool start_object(std::size_t) {
        // The key is saved because the keys of nested members overwrite key_ before this structure
        // is closed and added.
        open.push_back({stack.size(), key_, true});
        return true;
    }
    bool start_array(std::size_t) {
        open.push_back({stack.size(), key_, false});
        return true;
    }
    bool end_array() {
        const Open o = open.back();
        open.pop_back();
        const std::size_t n = stack.size() - o.start;
        JsonValue* items = take<JsonValue>(n);
        for (std::size_t i = 0; i < n; ++i) new (items + i) JsonValue(stack[o.start + i].value);
        stack.resize(o.start);
        JsonValue v = scalar(JsonValue::Type::Array);
        v.items_ = items;
        v.count_ = n;
        // Restores the array's own key for `add`. In {"a":[{"x":1}]} the last key read is "x" when
        // the array closes; without this line it would be stored under "x" and not "a".
        key_ = o.key;
        return add(v);
    }
    bool end_object() {
        const Open o = open.back();
        open.pop_back();
        std::size_t n = stack.size() - o.start;
        JsonMember* members = take<JsonMember>(n);
        for (std::size_t i = 0; i < n; ++i) new (members + i) JsonMember(stack[o.start + i]);
        stack.resize(o.start);
        // Key order, and a repeated key keeps its last value, as nlohmann's std::map object does.
        auto byKey = [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; };
        if (n <= 24) {  // the usual object: an insertion sort, stable and without a buffer
            for (std::size_t i = 1; i < n; ++i) {
                // Taken by copy, since the shift below overwrites its slot. The strict comparison
                // never moves a member past one with an equal key, so repeated keys stay in the
                // order of the text.
                const JsonMember m = members[i];
                std::size_t j = i;
                for (; j > 0 && byKey(m, members[j - 1]); --j) members[j] = members[j - 1];
                members[j] = m;
            }
        } else if (!std::is_sorted(members, members + n, byKey)) {
            std::stable_sort(members, members + n, byKey);
        }
        // Compacts in place; `kept` never passes i, so no unread member is overwritten.
        // {"b":1,"a":2,"b":3} is sorted to a:2, b:1, b:3; b:1 is skipped because an equal key
        // follows, leaving a:2, b:3 and a count of 2.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 < n && members[i + 1].key == members[i].key) continue;  // a later one follows
            members[kept++] = members[i];
        }
        JsonValue v = scalar(JsonValue::Type::Object);
        v.members_ = members;
        v.count_ = kept;
        key_ = o.key;
        return add(v);
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = e.what();
        return false;
    }
};

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, std::string& error) {
    JsonDocument doc;
    // The values of a scene or prefab file take about twice its bytes: usually one block.
    doc.arena_->blockSize = text.size() * 5 / 2 + 1024;
    // The initialisers follow the order of the members: arena, stack, open, key_, root, error.
    JsonDocumentSax sax{*doc.arena_, {}, {}, {}, {}, {}};
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    if (!ok) {
        error = sax.error.empty() ? std::string("invalid JSON") : sax.error;
        return std::nullopt;
    }
    // The root value lives in `sax`, which ends with this call, so it is copied into the arena.
    // Moving the document moves only the pointer to the arena, and root_ stays valid.
    JsonValue* root = sax.take<JsonValue>(1);
    new (root) JsonValue(sax.root);
    doc.root_ = root;
    return doc;
}

// A miss and a value that is not an object both give end(), so callers need a single comparison.
// The order used here must match the sort in end_object.
JsonValue::const_iterator JsonValue::find(std::string_view key) const {
    if (!is_object()) return end();
    const JsonMember* first = members_;
    const JsonMember* last = members_ + count_;
    const JsonMember* at =
        std::lower_bound(first, last, key, [](const JsonMember& m, std::string_view k) { return m.key < k; });
    return const_iterator(at != last && at->key == key ? at : last);
}

// Scalars go through nlohmann so that escapes and float digits match its output.
std::string JsonValue::dump() const {
    switch (type_) {
        case Type::Null: return "null";
        case Type::Boolean: return bool_ ? "true" : "false";
        case Type::Integer: return nlohmann::json(int_).dump();
        case Type::Unsigned: return nlohmann::json(uint_).dump();
        case Type::Float: return nlohmann::json(float_).dump();
        case Type::String: return nlohmann::json(std::string(str())).dump();
        case Type::Array: return "[…]";
        case Type::Object: return "{…}";
    }
    return "?";
}

}  // namespace eng
