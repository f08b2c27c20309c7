#pragma once
// A read-only JSON document for the scene builder: parsed by nlohmann's parser (the same grammar,
// numbers and error texts as `nlohmann::json::parse`) into values kept in one arena instead of a
// tree of maps, vectors and strings, each allocated and freed on its own.
//
// The values read as `nlohmann::json` would after a parse: an object's members iterate in key
// order (byte-wise) and a key given twice keeps its later value; non-negative integers are
// unsigned, negative ones signed, the rest floats. Scalar accessors do not throw: `get<T>()` on a
// value of another kind gives T's zero (the builder checks the kind first).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

struct JsonMember;

class JsonValue {
public:
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    class const_iterator {  // over an object's members, in key order
    public:
        const_iterator() = default;
        explicit const_iterator(const JsonMember* m) : m_(m) {}
        std::string_view key() const;
        const JsonValue& value() const;
        const JsonValue& operator*() const { return value(); }
        const JsonValue* operator->() const { return &value(); }
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const { return m_ == o.m_; }
        bool operator!=(const const_iterator& o) const { return m_ != o.m_; }

    private:
        const JsonMember* m_ = nullptr;
    };

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number() const { return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float; }
    bool is_number_integer() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
    bool is_number_unsigned() const { return type_ == Type::Unsigned; }
    bool is_number_float() const { return type_ == Type::Float; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }
    bool is_structured() const { return is_array() || is_object(); }

    // Members or elements of a structure, 0 for null, 1 for any other value.
    std::size_t size() const {
        return is_structured() ? count_ : (is_null() ? 0 : 1);
    }
    // An array's element (i < size()).
    const JsonValue& operator[](std::size_t i) const { return items_[i]; }

    // An object's members (an empty range for any other value).
    const_iterator begin() const;
    const_iterator end() const;
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }
    // The member `key`, which the caller knows is there.
    const JsonValue& at(std::string_view key) const { return *find(key); }

    std::string_view str() const { return is_string() ? std::string_view(chars_, count_) : std::string_view(); }
    bool boolean() const { return is_boolean() && bool_; }

    // The value as nlohmann's `get<T>()` gives it for T bool, std::string or a number type.
    template <class T>
    T get() const {
        if constexpr (std::is_same_v<T, bool>) {
            return boolean();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return std::string(str());
        } else {
            static_assert(std::is_arithmetic_v<T>);
            switch (type_) {
                case Type::Integer: return static_cast<T>(int_);
                case Type::Unsigned: return static_cast<T>(uint_);
                case Type::Float: return static_cast<T>(float_);
                default: return T{};
            }
        }
    }

    // The value as `nlohmann::json::dump()` prints it; a structure prints as "[…]" or "{…}" (errors
    // only quote scalars).
    std::string dump() const;

private:
    friend class JsonDocument;
    friend struct JsonDocumentSax;

    Type type_ = Type::Null;
    std::size_t count_ = 0;  // string bytes, elements or members
    union {
        bool bool_;
        std::int64_t int_;
        std::uint64_t uint_;
        double float_;
        const char* chars_;
        const JsonValue* items_;
        const JsonMember* members_ = nullptr;
    };
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

inline std::string_view JsonValue::const_iterator::key() const { return m_->key; }
inline JsonValue::const_iterator& JsonValue::const_iterator::operator++() {
    ++m_;
    return *this;
}
inline const JsonValue& JsonValue::const_iterator::value() const { return m_->value; }
inline JsonValue::const_iterator JsonValue::begin() const { return const_iterator(is_object() ? members_ : nullptr); }
inline JsonValue::const_iterator JsonValue::end() const {
    return const_iterator(is_object() ? members_ + count_ : nullptr);
}

// One parsed text. Values point into the document's own storage: they live as long as it does
// (moving the document keeps them where they are).
class JsonDocument {
public:
    JsonDocument() = default;
    JsonDocument(JsonDocument&&) noexcept = default;
    JsonDocument& operator=(JsonDocument&&) noexcept = default;

    // The document of `text`, or nothing with `error` set to nlohmann's parse error text.
    static std::optional<JsonDocument> parse(std::string_view text, std::string& error);

    const JsonValue& root() const { return *root_; }

private:
    friend struct JsonDocumentSax;
    struct Arena {
        std::vector<std::unique_ptr<std::byte[]>> blocks;
        std::byte* next = nullptr;
        std::size_t left = 0;
        std::size_t blockSize = 0;
        void* take(std::size_t bytes, std::size_t align);
    };
    std::unique_ptr<Arena> arena_ = std::make_unique<Arena>();
    const JsonValue* root_ = nullptr;
};

}  // namespace eng
