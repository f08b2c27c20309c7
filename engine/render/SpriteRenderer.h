#pragma once
// Draws a sprite (see Sprite.h for names and metadata) at its transform: the sprite's pivot sits
// on the position, its size is the sprite's world size times the transform's scale (a negative
// scale mirrors it), and it turns with the transform's rotation about z. `color` tints it (alpha
// included); flipX/flipY mirror it about its pivot.
//
// The name is resolved to the device's texture once, when it (or the device) changes; an unknown
// name draws nothing (the sprite cache logs it once).
#include <string>

#include "engine/render/Renderer.h"

namespace eng {

struct Sprite;

class SpriteRenderer : public Renderer {
public:
    std::string sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    static void describe(TypeBuilder<SpriteRenderer>& t) {
        t.base<Renderer>();
        t.field("sprite", &SpriteRenderer::sprite)
            .field("color", &SpriteRenderer::color)
            .field("flipX", &SpriteRenderer::flipX)
            .field("flipY", &SpriteRenderer::flipY);
    }

    // The resolved sprite on the current device (nullptr when none or unknown).
    const Sprite* resolvedSprite();
    // The sprite's size in world units with the transform's scale (zero when unresolved).
    Vec2 worldSize();

    void draw(Graphics& graphics, const CameraView& view) override;

private:
    const Sprite* resolved_ = nullptr;
    std::string resolvedName_;
    std::uint64_t resolvedGeneration_ = 0;
};

}  // namespace eng
