/*
 * Loads sprites by name and keeps them for later calls. On a first request, get resolves the name
 * to an asset path, reads the optional JSON beside it, decodes the SVG or PNG into a surface and
 * uploads that as a texture on the cache's graphics device. Every failure logs a warning and ends
 * in a stored null, so a bad name costs one attempt and one message.
 */
#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/render/Graphics.h"
#include "engine/render/SdlAccess.h"

namespace eng {
namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Meta {
    float pixelsPerUnit = 100;
    float pivotX = 0.5f, pivotY = 0.5f;
    float rasterScale = 1;
};

// Reads the settings from the JSON file beside the picture. A missing file silently gives the
// defaults, and a bad entry is reported and skipped while the others still apply.
Meta readMeta(const std::string& base, std::string_view name) {
    Meta m;
    if (!Resources::exists(base + ".json")) return m;
    auto text = Resources::readText(base + ".json");
    if (!text) return m;
    // The false argument turns parse exceptions off; malformed text comes back as a discarded
    // value instead.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::warning("sprite \"" + std::string(name) + "\": unreadable metadata " + base + ".json");
        return m;
    }
    // Overwrites the default only with a number inside the inclusive range, so pixelsPerUnit
    // cannot become zero or negative.
    auto num = [&](const char* key, float& out, float lo, float hi) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi)) {
            Log::warning("sprite \"" + std::string(name) + "\": bad \"" + key + "\" in " + base + ".json");
            return;
        }
        out = it->get<float>();
    };
    num("pixelsPerUnit", m.pixelsPerUnit, 0.001, 1e6);
    num("rasterScale", m.rasterScale, 0.01, 16);
    if (auto it = j.find("pivot"); it != j.end()) {
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
            m.pivotX = (*it)[0].get<float>();
            m.pivotY = (*it)[1].get<float>();
        } else {
            Log::warning("sprite \"" + std::string(name) + "\": bad \"pivot\" in " + base + ".json");
        }
    }
    return m;
}

}  // namespace

// Resolves a name to a path under sprites/, refusing one whose normalised form lands elsewhere. A
// name with an extension is returned without checking that the file exists, so a missing one shows
// up when get reads it. Without an extension, .svg wins over .png when both exist.
std::optional<std::string> SpriteCache::assetPathFor(std::string_view name) {
    if (name.empty()) return std::nullopt;
    auto norm = Resources::normalise("sprites/" + std::string(name));
    if (!norm || norm->rfind("sprites/", 0) != 0) return std::nullopt;
    if (endsWith(*norm, ".svg") || endsWith(*norm, ".png")) return norm;
    for (const char* ext : {".svg", ".png"})
        if (Resources::exists(*norm + ext)) return *norm + ext;
    return std::nullopt;
}

const Sprite* SpriteCache::get(std::string_view name) {
    // A hit may hold nullptr, the record of an earlier failure, and is returned without trying
    // again.
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.get();
    std::unique_ptr<Sprite> sprite;
    auto path = assetPathFor(name);
    if (!path) {
        Log::warning("sprite \"" + std::string(name) + "\" not found under sprites/");
    } else if (auto bytes = Resources::readBytes(*path); !bytes) {
        Log::warning("sprite \"" + std::string(name) + "\": cannot read " + *path);
    } else {
        // Both accepted extensions are four characters long, so "sprites/tank.svg" gives
        // "sprites/tank" and the metadata is "sprites/tank.json".
        std::string base = path->substr(0, path->size() - 4);
        Meta meta = readMeta(base, name);
        bool svg = endsWith(*path, ".svg");
        SDL_Surface* surf = nullptr;
        // Size of the picture before rasterScale. An SVG of 64 x 32 with a scale of 2 gets a 128 x
        // 64 texture, yet the sprite still reports 64 x 32: the scale adds detail without changing
        // the sprite's size.
        int srcW = 0, srcH = 0;
        // SDL_image leaks its parse result when the text is no SVG at all: look before handing it over.
        bool looksSvg = !svg || std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()).find("<svg") !=
                                    std::string_view::npos;
        if (!looksSvg) {
            IMG_SetError("no <svg> element");
        } else if (svg) {
            // The stream reads straight from bytes without copying, so bytes must outlive it. The
            // SVG loader leaves the stream open, hence the explicit close.
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            surf = IMG_LoadSizedSVG_RW(rw, 0, 0);
            SDL_RWclose(rw);
            if (surf) {
                srcW = surf->w;
                srcH = surf->h;
                if (meta.rasterScale != 1) {
                    // At least one pixel each way: a 10 pixel side at scale 0.01 would otherwise
                    // round to 0, which the loader takes as no size given.
                    int w = std::max(1, static_cast<int>(std::lround(srcW * meta.rasterScale)));
                    int h = std::max(1, static_cast<int>(std::lround(srcH * meta.rasterScale)));
                    rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
                    SDL_Surface* big = IMG_LoadSizedSVG_RW(rw, w, h);
                    SDL_RWclose(rw);
                    // If the second rasterisation fails, the natural-size surface stays in use.
                    if (big) {
                        SDL_FreeSurface(surf);
                        surf = big;
                    }
                }
            }
        } else {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            // The 1 makes SDL_image close the stream itself, on failure as well. A PNG keeps its
            // own resolution; rasterScale is not applied to it.
            surf = IMG_Load_RW(rw, 1);
            if (surf) {
                srcW = surf->w;
                srcH = surf->h;
            }
        }
        if (!surf) {
            Log::warning("sprite \"" + std::string(name) + "\": cannot decode " + *path + ": " + IMG_GetError());
        } else {
            SDL_Texture* t = SDL_CreateTextureFromSurface(static_cast<SDL_Renderer*>(graphics_.nativeRenderer()), surf);
            // Size and opacity must be taken from the surface before it is freed.
            int tw = surf->w, th = surf->h;
            const bool opaque = TextureAccess::opaque(surf);
            SDL_FreeSurface(surf);
            if (!t) {
                Log::warning("sprite \"" + std::string(name) + "\": cannot make its texture: " + SDL_GetError());
            } else {
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                sprite = std::make_unique<Sprite>();
                sprite->name = std::string(name);
                // The generation marks which device the texture belongs to.
                sprite->texture = TextureAccess::wrap(t, tw, th, graphics_.generation());
                TextureAccess::setOpaque(*sprite->texture, opaque);
                sprite->width = static_cast<float>(srcW);
                sprite->height = static_cast<float>(srcH);
                sprite->pixelsPerUnit = meta.pixelsPerUnit;
                sprite->pivotX = meta.pivotX;
                sprite->pivotY = meta.pivotY;
            }
        }
    }
    // Taken before the move below empties the unique_ptr. The sprite itself stays at the same heap
    // address, so the pointer remains valid while the cache keeps the entry.
    const Sprite* out = sprite.get();
    sprites_.emplace(std::string(name), std::move(sprite));  // a miss is remembered as nullptr
    return out;
}

}  // namespace eng
