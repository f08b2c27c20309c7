#pragma once
// A picture on the graphics device. Made by `Graphics` (from pixels, a file, or text) and owned
// by whoever asked for it; it must not outlive the device that made it (the caches that hand out
// textures belong to the device for that reason).
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Graphics;

class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The device generation that made it (see Graphics::generation).
    std::uint64_t generation() const { return generation_; }
    // Every pixel fully opaque: drawn untinted it is copied without blending (the same pixels,
    // and several times cheaper on the software renderer).
    bool opaque() const { return opaque_; }

private:
    friend class Graphics;
    friend struct TextureAccess;
    Texture(void* handle, int w, int h, std::uint64_t generation)
        : handle_(handle), width_(w), height_(h), generation_(generation) {}

    void* handle_ = nullptr;
    // Mirrored copies made by Graphics on the first mirrored draw (index: 1 x, 2 y, 3 both), so
    // the software renderer copies them plainly instead of building a flipped surface per draw.
    mutable std::unique_ptr<Texture> mirrors_[4];
    // Copies scaled to the sizes it is drawn at (software renderer, smooth scaling): a few sizes
    // kept, a size cached from its second use in a row.
    struct Scaled {
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0, w = 0, h = 0;
        std::uint64_t used = 0;
        std::unique_ptr<Texture> texture;
    };
    mutable std::vector<Scaled> scaled_;
    mutable Scaled candidate_;
    // Copies turned by a whole number of quarter degrees about their centre, at a drawn size and
    // mirroring (software renderer): a few dozen kept, each cached from its second use in a row.
    struct Turned {
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0, w = 0, h = 0, flip = 0, quarterDegrees = 0;
        std::uint64_t used = 0;
        std::unique_ptr<Texture> texture;
    };
    mutable std::vector<Turned> turned_;
    mutable Turned turnedCandidate_;
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace eng
