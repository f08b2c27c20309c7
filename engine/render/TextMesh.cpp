/*
 * Lays its text out as a texture at roughly the pixel size it has on screen and draws that as a
 * world quad. One texture is kept with the inputs it was made from; draw and blockSize both go
 * through layout, so either may replace the texture the other used.
 */
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"

namespace eng {

// Defined here because the header only forward-declares Texture, and destroying the unique_ptr
// needs the full type.
TextMesh::TextMesh() = default;
TextMesh::~TextMesh() = default;

const Texture* TextMesh::layout(int pixelSize) {
    Graphics* g = Graphics::current();
    if (!g) return nullptr;
    if (laidGeneration_ == g->generation() && laidText_ == text && laidFont_ == font && laidSize_ == pixelSize &&
        laidAlign_ == alignment)
        return texture_.get();
    texture_.reset();
    // The inputs are recorded before the attempt, so a missing font is not tried again every
    // frame.
    laidText_ = text;
    laidFont_ = font;
    laidSize_ = pixelSize;
    laidAlign_ = alignment;
    laidGeneration_ = g->generation();
    if (text.empty()) return nullptr;
    Font* f = g->fonts().get(font, pixelSize);
    if (!f) return nullptr;
    gfx::TextAlign align = alignment == TextAlignment::Left     ? gfx::TextAlign::Left
                           : alignment == TextAlignment::Right ? gfx::TextAlign::Right
                                                               : gfx::TextAlign::Center;
    texture_ = g->renderText(*f, text, 0, align);
    return texture_.get();
}

Vec2 TextMesh::blockSize() {
    int size = std::clamp(static_cast<int>(fontSize), 1, 512);
    const Texture* t = layout(size);
    if (!t) return {};
    // Makes up for the clamped size: fontSize 1024 is laid out at 512 with 0.02 units per pixel
    // instead of 0.01, giving the same world size.
    float perPixel = characterSize / 100.0f * static_cast<float>(fontSize) / static_cast<float>(size);
    return {t->width() * perPixel, t->height() * perPixel};
}

void TextMesh::draw(Graphics& g, const CameraView& view) {
    if (color.a <= 0 || fontSize <= 0 || text.empty()) return;
    Vec3 scale = transform().lossyScale();
    // The font size in screen pixels, so the texture maps one to one onto the screen.
    float shown = static_cast<float>(fontSize) * characterSize / 100.0f * std::fabs(scale.y) * view.pixelsPerUnit;
    // With fontSize 32, characterSize 1 and scale 1, 100 pixels per unit give size 32 and 200 give
    // 64. The limits bound the texture at extreme zooms; perPixel then keeps the world size right.
    int size = std::clamp(static_cast<int>(std::lround(shown)), 4, 512);
    const Texture* t = layout(size);
    if (!t) return;
    float perPixel = characterSize / 100.0f * static_cast<float>(fontSize) / static_cast<float>(size);
    int a = static_cast<int>(anchor);
    // Relies on TextAnchor listing three rows of three from the top left: LowerRight is 8, so the
    // column 2 gives pivotX 1 and the row 2 gives pivotY 0.
    float pivotX = (a % 3) * 0.5f;
    float pivotY = 1.0f - (a / 3) * 0.5f;
    RenderSystem::drawWorldQuad(g, view, *t, transform().position(), transform().rotation(), t->width() * perPixel * scale.x,
                                t->height() * perPixel * scale.y, pivotX, pivotY, false, false, color);
}

}  // namespace eng
