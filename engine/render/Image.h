#pragma once
// A picture in memory: 8-bit RGBA, rows from the top, 4 bytes per pixel. Screenshots and
// read-backs arrive as an Image; tests and tools inspect its pixels.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace eng {

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner; outside the picture gives a zero pixel.
    Pixel at(int x, int y) const;
    void set(int x, int y, Pixel p);
    // How many pixels differ from `p` (alpha included).
    std::size_t countNot(Pixel p) const;
    // How many distinct colours the picture holds, capped at `cap` (cheap "is it blank" check).
    std::size_t distinctColours(std::size_t cap = 64) const;

    // PNG through SDL_image. Writing goes to a temporary file renamed over the target, so a
    // failed write never leaves half a picture. Both log the reason on failure.
    bool savePng(const std::filesystem::path& file) const;
    static std::optional<Image> load(const std::filesystem::path& file);
};

}  // namespace eng
