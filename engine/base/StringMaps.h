#pragma once
// Maps keyed by names, both also looked up by std::string_view or a literal without making a string.
//
// - `StringMap<V>`: an unordered map from std::string with a cheap inline hash (64-bit FNV-1a),
//   for name caches that grow (sprites, clips).
// - `SmallStringMap<V>`: a handful of entries in a vector, found by comparing lengths and then
//   bytes, for tables of a few names read on every call (pool tags per spawn). For so few keys
//   this beats hashing; it is a linear search, so keep it small. Adding an entry may move the
//   others (iterators and references are then stale).
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        std::uint64_t h = 14695981039346656037ull;
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

template <class V>
class SmallStringMap {
public:
    using Entry = std::pair<std::string, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    iterator find(std::string_view key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (same(it->first, key)) return it;
        return entries_.end();
    }
    const_iterator find(std::string_view key) const { return const_cast<SmallStringMap*>(this)->find(key); }
    std::size_t count(std::string_view key) const { return find(key) != end() ? 1 : 0; }

    V& at(std::string_view key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("no entry \"" + std::string(key) + "\"");
        return it->second;
    }
    const V& at(std::string_view key) const { return const_cast<SmallStringMap*>(this)->at(key); }

    // Adds the entry unless the key is there already (then nothing changes), like a map's emplace.
    std::pair<iterator, bool> emplace(std::string key, V value) {
        if (auto it = find(key); it != end()) return {it, false};
        entries_.emplace_back(std::move(key), std::move(value));
        return {entries_.end() - 1, true};
    }
    V& operator[](std::string_view key) {
        if (auto it = find(key); it != end()) return it->second;
        return entries_.emplace_back(std::string(key), V{}).second;
    }
    std::size_t erase(std::string_view key) {
        auto it = find(key);
        if (it == end()) return 0;
        entries_.erase(it);
        return 1;
    }

private:
    // Lengths first: most names differ there; then the bytes. Names of 4 to 16 bytes (pool tags)
    // compare as two overlapping words, the first and the last of the name (loaded by fixed-size
    // memcpy, which compiles to plain loads); shorter ones byte by byte.
    static bool same(const std::string& a, std::string_view b) {
        const std::size_t n = b.size();
        if (a.size() != n) return false;
        const char* p = a.data();
        const char* q = b.data();
        if (n >= 8 && n <= 16) return word<std::uint64_t>(p) == word<std::uint64_t>(q) &&
                                      word<std::uint64_t>(p + n - 8) == word<std::uint64_t>(q + n - 8);
        if (n >= 4 && n < 8) return word<std::uint32_t>(p) == word<std::uint32_t>(q) &&
                                    word<std::uint32_t>(p + n - 4) == word<std::uint32_t>(q + n - 4);
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] != q[i]) return false;
        return true;
    }
    template <class W>
    static W word(const char* at) {
        W w;
        std::memcpy(&w, at, sizeof w);
        return w;
    }
    std::vector<Entry> entries_;
};

}  // namespace eng
