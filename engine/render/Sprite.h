#pragma once
// Sprites: pictures under assets/sprites by name, with the metadata that places them in the
// world.
//
// A sprite named "units/hero" is `sprites/units/hero.svg` or `sprites/units/hero.png` (the first
// that exists; a name may also carry its extension). An optional `sprites/units/hero.json` holds
//   {"pixelsPerUnit": 100, "pivot": [0.5, 0.5], "rasterScale": 1}
// pixelsPerUnit: source pixels per world unit (100 unless set); pivot: the point the transform
// sits on, as fractions of the width and height from the bottom-left corner (the centre unless
// set); rasterScale: SVG only, how many texture pixels per source pixel the picture is drawn at
// (1 unless set), so art stays sharp when the camera shows it larger; the world size does not
// change with it.
//
// A name that is empty or leaves assets/sprites is refused; a missing or unreadable file logs one
// warning naming the sprite and the cache remembers the miss (no retry per frame).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "engine/base/StringMaps.h"

#include "engine/render/Texture.h"

namespace eng {

struct Sprite {
    std::string name;
    std::unique_ptr<Texture> texture;
    float width = 0;   // source size in pixels (SVG: its own size, before rasterScale)
    float height = 0;
    float pixelsPerUnit = 100;
    float pivotX = 0.5f, pivotY = 0.5f;

    float worldWidth() const { return width / pixelsPerUnit; }
    float worldHeight() const { return height / pixelsPerUnit; }
};

class SpriteCache {
public:
    explicit SpriteCache(Graphics& graphics) : graphics_(graphics) {}

    // The sprite, loaded on first use; nullptr when it cannot be had (logged once per name).
    const Sprite* get(std::string_view name);
    // The asset path the name resolves to ("sprites/a/b.svg"), or nothing when refused.
    static std::optional<std::string> assetPathFor(std::string_view name);
    std::size_t size() const { return sprites_.size(); }
    void clear() { sprites_.clear(); }

private:
    Graphics& graphics_;
    StringMap<std::unique_ptr<Sprite>> sprites_;
};

}  // namespace eng
