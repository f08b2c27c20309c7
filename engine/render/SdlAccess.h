#pragma once
// Adapter between the render area's engine types and SDL: only the engine's own .cpp files
// include this header.
#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace eng {

struct TextureAccess {
    static SDL_Texture* sdl(const Texture& t) { return static_cast<SDL_Texture*>(t.handle_); }
    static std::unique_ptr<Texture> wrap(SDL_Texture* t, int w, int h, std::uint64_t generation) {
        return std::unique_ptr<Texture>(new Texture(t, w, h, generation));
    }
    static void setOpaque(Texture& t, bool opaque) { t.opaque_ = opaque; }
    // Whether every pixel of a 32-bit surface with an alpha channel (or any surface without one) is
    // fully opaque.
    static bool opaque(SDL_Surface* s) {
        if (!s || !s->format) return false;
        const Uint32 mask = s->format->Amask;
        if (mask == 0) return true;
        if (s->format->BytesPerPixel != 4) return false;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
        bool all = true;
        for (int y = 0; y < s->h && all; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((row[x] & mask) != mask) {
                    all = false;
                    break;
                }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        return all;
    }
};

struct FontAccess {
    static TTF_Font* sdl(const Font& f) { return static_cast<TTF_Font*>(f.handle_); }
};

}  // namespace eng
