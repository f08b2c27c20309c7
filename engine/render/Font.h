#pragma once
// Fonts under assets/fonts by name ("DejaVuSans" is fonts/DejaVuSans.ttf), opened per pixel size
// and shaped with HarfBuzz, so combining marks (Vietnamese in NFC or NFD) land on their letters.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace eng {

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    int pixelSize() const { return size_; }
    int lineHeight() const;
    // Size of one line of `utf8` in pixels ({0, lineHeight} for an empty text).
    std::pair<int, int> measure(std::string_view utf8) const;

private:
    friend class FontCache;
    friend struct FontAccess;
    Font(void* handle, std::string name, int size) : handle_(handle), name_(std::move(name)), size_(size) {}
    void* handle_;
    std::string name_;
    int size_;
};

class FontCache {
public:
    static constexpr std::string_view defaultFont = "DejaVuSans";

    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font at `pixelSize` (clamped to 1..512); nullptr when missing (logged once per name).
    Font* get(std::string_view name, int pixelSize);
    void clear();

private:
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;  // key: name + '@' + size
    std::unordered_map<std::string, bool> missing_;
    bool ttfReady_ = false;
};

}  // namespace eng
