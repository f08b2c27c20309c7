/*
 * Resolves its sprite name through the current device's cache and passes the result, with the
 * transform, to RenderSystem::drawWorldQuad. The resolved pointer is kept until the name or the
 * device generation changes.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"

namespace eng {

const Sprite* SpriteRenderer::resolvedSprite() {
    Graphics* g = Graphics::current();
    if (!g) return nullptr;
    // The sprite belongs to the device's cache, so a new generation needs a new lookup even under
    // the same name. An unknown name is remembered as nullptr too.
    if (resolvedGeneration_ != g->generation() || resolvedName_ != sprite) {
        resolved_ = sprite.empty() ? nullptr : g->sprites().get(sprite);
        resolvedName_ = sprite;
        resolvedGeneration_ = g->generation();
    }
    return resolved_;
}

Vec2 SpriteRenderer::worldSize() {
    const Sprite* s = resolvedSprite();
    if (!s) return {};
    Vec3 scale = transform().lossyScale();
    // Sizes are positive here, whereas draw passes the signed scale on so that a negative one
    // mirrors.
    return {s->worldWidth() * std::fabs(scale.x), s->worldHeight() * std::fabs(scale.y)};
}

void SpriteRenderer::draw(Graphics& g, const CameraView& view) {
    const Sprite* s = resolvedSprite();
    if (!s || !s->texture || color.a <= 0) return;
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    RenderSystem::drawWorldQuad(g, view, *s->texture, t.position(), t.rotation(), s->worldWidth() * scale.x,
                                s->worldHeight() * scale.y, s->pivotX, s->pivotY, flipX, flipY, color);
}

}  // namespace eng
