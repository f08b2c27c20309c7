/*
 * Reads, writes and inspects pictures held as packed rows of four bytes per pixel, r g b a. load()
 * turns what SDL_image can decode into that layout, savePng() hands the same bytes back to SDL,
 * and at() and set() reach single pixels by index. The two counting methods walk the raw bytes
 * without regard to rows.
 */
#include "engine/render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <unistd.h>
#include <unordered_set>

#include "engine/base/Log.h"

namespace eng {

Pixel Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Pixel (1, 2) of a picture 4 wide starts at byte (2 * 4 + 1) * 4 = 36. The cast makes the
    // product a size_t, so a large picture does not overflow int.
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Pixel p) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* d = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    d[0] = p.r;
    d[1] = p.g;
    d[2] = p.b;
    d[3] = p.a;
}

std::size_t Image::countNot(Pixel p) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] != p.r || rgba[i + 1] != p.g || rgba[i + 2] != p.b || rgba[i + 3] != p.a) ++n;
    return n;
}

std::size_t Image::distinctColours(std::size_t cap) const {
    std::unordered_set<std::uint32_t> seen;
    // Stops as soon as cap colours are found, so the result is at most cap and a large picture
    // need not be read to the end.
    for (std::size_t i = 0; i + 3 < rgba.size() && seen.size() < cap; i += 4) {
        std::uint32_t v;
        std::memcpy(&v, &rgba[i], 4);
        seen.insert(v);
    }
    return seen.size();
}

bool Image::savePng(const std::filesystem::path& file) const {
    // The size test matters because SDL reads width * height * 4 bytes from the buffer without
    // checking its length.
    if (empty() || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::error("cannot save an empty picture to " + file.string());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error(std::string("cannot save picture: ") + SDL_GetError());
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Written under a temporary name beside the target and then renamed, so a failed write leaves
    // an existing file as it was. The process id keeps two processes from sharing the temporary.
    std::filesystem::path tmp = file;
    tmp += ".tmp" + std::to_string(::getpid());
    int rc = IMG_SavePNG(s, tmp.string().c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::error("cannot write " + file.string() + ": " + IMG_GetError());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        Log::error("cannot write " + file.string() + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::optional<Image> Image::load(const std::filesystem::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) {
        Log::warning("cannot read picture " + file.string() + ": " + IMG_GetError());
        return std::nullopt;
    }
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) {
        Log::warning("cannot read picture " + file.string() + ": " + SDL_GetError());
        return std::nullopt;
    }
    Image img(c->w, c->h);
    SDL_LockSurface(c);
    // Row by row, because the surface's pitch can be larger than width * 4 while Image has no
    // padding.
    for (int y = 0; y < c->h; ++y)
        std::memcpy(img.rgba.data() + static_cast<std::size_t>(y) * c->w * 4,
                    static_cast<const std::uint8_t*>(c->pixels) + static_cast<std::size_t>(y) * c->pitch,
                    static_cast<std::size_t>(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return img;
}

}  // namespace eng
