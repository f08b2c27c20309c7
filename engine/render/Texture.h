#pragma once
// A picture on the graphics device. Made by `Graphics` (from pixels, a file, or text) and owned
// by whoever asked for it; it must not outlive the device that made it (the caches that hand out
// textures belong to the device for that reason).
#include <cstdint>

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

private:
    friend class Graphics;
    friend struct TextureAccess;
    Texture(void* handle, int w, int h, std::uint64_t generation)
        : handle_(handle), width_(w), height_(h), generation_(generation) {}

    void* handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace eng
