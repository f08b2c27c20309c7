#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/Graphics.h"
#include "engine/render/SdlAccess.h"

namespace eng {

namespace {
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(math::clamp01(v) * 255.0f)); }
SDL_Renderer* sdlRenderer(Graphics& g) { return static_cast<SDL_Renderer*>(g.nativeRenderer()); }
}  // namespace

void UiPainter::begin(Graphics& graphics) {
    graphics_ = &graphics;
    height_ = static_cast<float>(graphics.height());
    clips_.clear();
    drawCalls_ = 0;
    SDL_RenderSetClipRect(sdlRenderer(graphics), nullptr);
}

void UiPainter::end() {
    if (graphics_) SDL_RenderSetClipRect(sdlRenderer(*graphics_), nullptr);
    clips_.clear();
    graphics_ = nullptr;
}

void UiPainter::quad(const Texture* texture, const std::array<Vec2, 4>& c, float u0, float v0, float u1, float v1,
                     const Color& colour) {
    // An upright textured rectangle is copied rather than drawn as triangles: SDL's software
    // renderer (the headless backend) crashes scaling larger textures through its geometry path.
    if (texture && graphics_ && colour.a > 0 && c[0].x == c[1].x && c[2].x == c[3].x && c[1].y == c[2].y &&
        c[0].y == c[3].y && c[3].x > c[0].x && c[1].y > c[0].y) {
        if (!clips_.empty()) {
            const Rect& k = clips_.back();
            if (k.width <= 0 || k.height <= 0) return;
            if (c[3].x <= k.xMin() || c[0].x >= k.xMax() || c[1].y <= k.yMin() || c[0].y >= k.yMax()) return;
        }
        if (SDL_Texture* tex = TextureAccess::sdl(*texture)) {
            float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
            gfx::Quad q;
            q.srcX = static_cast<int>(std::lround(std::min(u0, u1) * tw));
            q.srcY = static_cast<int>(std::lround(std::min(v0, v1) * th));
            q.srcW = static_cast<int>(std::lround(std::fabs(u1 - u0) * tw));
            q.srcH = static_cast<int>(std::lround(std::fabs(v1 - v0) * th));
            if (q.srcW <= 0 || q.srcH <= 0) return;
            q.x = c[0].x;
            q.y = height_ - c[1].y;
            q.w = c[3].x - c[0].x;
            q.h = c[1].y - c[0].y;
            q.flipX = u1 < u0;
            q.flipY = v1 < v0;
            q.tint = {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a)};
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            // Through the device's copy, which on the software renderer blits from copies already
            // scaled (and mirrored) to the drawn size: scaling while blending costs several times
            // a plain blended copy.
            graphics_->draw(*texture, q);
            ++drawCalls_;
            return;
        }
    }
    if (!texture && graphics_ && graphics_->software() && colour.a > 0 && c[0].x == c[1].x && c[2].x == c[3].x &&
        c[1].y == c[2].y && c[0].y == c[3].y) {
        // A plain upright rectangle (a dimming overlay, a panel's backing): SDL's software renderer
        // fills triangles into a new surface of their size and blends that, twice a quad. The same
        // pixels come from one blended copy of a kept rectangle of the colour, placed where the
        // triangles' corners land (SDL drops their fractions).
        const int x0 = static_cast<int>(std::min(c[0].x, c[3].x)), x1 = static_cast<int>(std::max(c[0].x, c[3].x));
        const int top = static_cast<int>(height_ - std::max(c[0].y, c[1].y));
        const int bottom = static_cast<int>(height_ - std::min(c[0].y, c[1].y));
        if (!clips_.empty()) {
            const Rect& k = clips_.back();
            if (k.width <= 0 || k.height <= 0) return;
        }
        graphics_->fillSolid(x0, top, x1 - x0, bottom - top, {byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a)});
        ++drawCalls_;
        return;
    }
    // Fan around the bottom-left corner: bl, tl, tr, br.
    Vec2 pts[4] = {c[0], c[1], c[2], c[3]};
    Vec2 uvs[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
    fan(texture, pts, uvs, 4, colour);
}

void UiPainter::fan(const Texture* texture, const Vec2* points, const Vec2* uvs, int count, const Color& colour) {
    if (!graphics_ || count < 3 || colour.a <= 0) return;
    if (!clips_.empty()) {
        const Rect& k = clips_.back();
        if (k.width <= 0 || k.height <= 0) return;
        // The bounding box of the points is enough to skip a fan wholly outside the clip; SDL's
        // clip rectangle cuts the rest exactly.
        float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
        for (int i = 1; i < count; ++i) {
            x0 = std::min(x0, points[i].x);
            x1 = std::max(x1, points[i].x);
            y0 = std::min(y0, points[i].y);
            y1 = std::max(y1, points[i].y);
        }
        if (x1 <= k.xMin() || x0 >= k.xMax() || y1 <= k.yMin() || y0 >= k.yMax()) return;
    }
    // These checks guard the reinterpret_cast at the draw call: a different size or member offset
    // would feed SDL garbage vertices.
    static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "UiPainter::Vertex must match SDL_Vertex");
    static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color), "UiPainter::Vertex must match SDL_Vertex");
    static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord), "UiPainter::Vertex must match SDL_Vertex");
    std::uint8_t r = byte(colour.r), g = byte(colour.g), b = byte(colour.b), a = byte(colour.a);
    // A small positive alpha can still round to zero: 0.001 * 255 is 0.255.
    if (a == 0) return;
    vertices_.clear();
    // Triangles (0, i, i + 1).
    for (int i = 1; i + 1 < count; ++i) {
        // Four points give (0, 1, 2) and (0, 2, 3), six vertices without an index buffer.
        for (int k : {0, i, i + 1}) {
            vertices_.push_back({points[k].x, height_ - points[k].y, r, g, b, a, uvs[k].x, uvs[k].y});
        }
    }
    SDL_Renderer* ren = sdlRenderer(*graphics_);
    SDL_Texture* tex = texture ? TextureAccess::sdl(*texture) : nullptr;
    if (tex) {
        // Sprites are shared with the world's renderers, which leave their own tint on the texture.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    } else {
        // Untextured geometry takes its blending from the renderer's draw mode, so translucent
        // colours depend on this.
        SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(ren, tex, reinterpret_cast<const SDL_Vertex*>(vertices_.data()),
                       static_cast<int>(vertices_.size()), nullptr, 0);
    ++drawCalls_;
}

void UiPainter::pushClip(const Rect& r) {
    Rect next = r;
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        float x0 = std::max(o.xMin(), r.xMin()), y0 = std::max(o.yMin(), r.yMin());
        float x1 = std::min(o.xMax(), r.xMax()), y1 = std::min(o.yMax(), r.yMax());
        // Clips that don't overlap collapse to zero size rather than going negative: 0..100 with
        // 150..200 gives x0 = 150, x1 = 100 and width 0. Both draw paths then return early.
        next = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(next);
    applyClip();
}

void UiPainter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void UiPainter::applyClip() {
    if (!graphics_) return;
    SDL_Renderer* ren = sdlRenderer(*graphics_);
    if (clips_.empty()) {
        SDL_RenderSetClipRect(ren, nullptr);
        return;
    }
    const Rect& k = clips_.back();
    // Rounding outwards keeps partly covered edge pixels: 10.3..20.2 becomes 10..21, 11 pixels
    // wide.
    int x0 = static_cast<int>(std::floor(k.xMin())), x1 = static_cast<int>(std::ceil(k.xMax()));
    int top = static_cast<int>(std::floor(height_ - k.yMax())), bottom = static_cast<int>(std::ceil(height_ - k.yMin()));
    SDL_Rect rect{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
    // SDL treats an empty rectangle as "no clipping": keep a 1-pixel box off the screen instead.
    if (rect.w == 0 || rect.h == 0) rect = SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(ren, &rect);
}

}  // namespace eng
