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
};

struct FontAccess {
    static TTF_Font* sdl(const Font& f) { return static_cast<TTF_Font*>(f.handle_); }
};

}  // namespace eng
