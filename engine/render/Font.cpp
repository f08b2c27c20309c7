/*
 * Opens fonts through SDL_ttf and keeps them per name and pixel size. FontCache owns both the
 * library's start-up and the Font objects, so the pointers from get() stay good only until clear()
 * or the end of the cache. Names that fail are remembered, and later requests for them skip the
 * search.
 */
#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/render/SdlAccess.h"

namespace eng {

Font::~Font() {
    if (handle_) TTF_CloseFont(static_cast<TTF_Font*>(handle_));
}

int Font::lineHeight() const { return TTF_FontLineSkip(static_cast<TTF_Font*>(handle_)); }

std::pair<int, int> Font::measure(std::string_view utf8) const {
    if (utf8.empty()) return {0, lineHeight()};
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    std::string text(utf8);
    if (TTF_SizeUTF8(static_cast<TTF_Font*>(handle_), text.c_str(), &w, &h) != 0) return {0, lineHeight()};
    return {w, h};
}

FontCache::FontCache() {
    if (TTF_Init() == 0) {
        ttfReady_ = true;
    } else {
        Log::error(std::string("cannot start the font engine: ") + TTF_GetError());
    }
}

FontCache::~FontCache() {
    // Members are destroyed after this body, so the fonts are closed by hand while the library
    // still runs.
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

void FontCache::clear() { fonts_.clear(); }

Font* FontCache::get(std::string_view name, int pixelSize) {
    if (!ttfReady_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    std::string key = std::string(name) + "@" + std::to_string(pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    std::string n(name.empty() ? defaultFont : name);
    // Checked per name, not per size: a failure at one size also answers for sizes not yet open.
    if (missing_.count(n)) return nullptr;
    std::optional<std::filesystem::path> file;
    auto norm = Resources::normalise("fonts/" + n);
    // The prefix test turns away a name whose normalised path leaves fonts/.
    if (norm && norm->rfind("fonts/", 0) == 0) file = Resources::find(*norm, {".ttf", ".otf", ""});
    if (!file) {
        Log::warning("font \"" + n + "\" not found under fonts/");
        missing_[n] = true;
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(file->string().c_str(), pixelSize);
    if (!f) {
        Log::warning("font \"" + n + "\": " + TTF_GetError());
        missing_[n] = true;
        return nullptr;
    }
    auto font = std::unique_ptr<Font>(new Font(f, n, pixelSize));
    Font* out = font.get();
    fonts_.emplace(std::move(key), std::move(font));
    return out;
}

}  // namespace eng
