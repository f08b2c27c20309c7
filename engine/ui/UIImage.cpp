/*
 * Draws a sprite as one quad, or as a triangle fan for radial fills. Shapes are worked out in a
 * unit square with y up, then mapped through the rectangle and the transform; texture coordinates
 * come from the same points with v flipped. The sprite is looked up by name on each use, so sizes
 * and drawing follow the current device.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"

namespace eng {

namespace {

// Where a ray from `c` at `deg` degrees leaves the unit square.
Vec2 rayToSquare(Vec2 c, float deg) {
    float a = deg * kDeg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    float t = 1e9f;
    // Each test gives the distance to one edge the ray is heading for, and the nearest wins. From
    // (0.5, 0.5) at 45 degrees both are about 0.707, which lands on (1, 1). Edges nearly parallel
    // to the ray are skipped to avoid huge quotients.
    if (dx > 1e-6f) t = std::min(t, (1 - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -c.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -c.y / dy);
    if (t > 1e8f) t = 0;
    return {math::clamp01(c.x + dx * t), math::clamp01(c.y + dy * t)};
}

// The filled wedge of the unit square as a fan (centre first): from `startDeg`, `sweepDeg`
// degrees (negative: clockwise).
void radialPolygon(Vec2 centre, float startDeg, float sweepDeg, std::vector<Vec2>& out) {
    // Example: centre (0, 0), start 90, sweep -67.5. The ray starts at (0, 1), passes the corner
    // (1, 1) after 45 degrees and ends at about (1, 0.41), so the fan is those three points after
    // the centre.
    out.clear();
    out.push_back(centre);
    out.push_back(rayToSquare(centre, startDeg));
    float dir = sweepDeg < 0 ? -1.0f : 1.0f;
    float span = std::fabs(sweepDeg);
    struct Corner {
        float along;
        Vec2 p;
    };
    Corner corners[4];
    int n = 0;
    for (Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
        Vec2 d = p - centre;
        // A corner lying on the centre has no direction, as happens with quarter fills.
        if (d.sqrLength() < 1e-10f) continue;
        float ang = std::atan2(d.y, d.x) * kRad2Deg;
        // Degrees travelled from the start in the sweep's own direction, brought into 0 to 360.
        // Corners at either end are left out because the two rays already add those points.
        float along = std::fmod((ang - startDeg) * dir, 360.0f);
        if (along < 0) along += 360.0f;
        if (along > 1e-4f && along < span - 1e-4f) corners[n++] = {along, p};
    }
    // Corners must follow the sweep order or the fan would fold over itself; an insertion sort is
    // enough for four.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && corners[j].along < corners[j - 1].along; --j) std::swap(corners[j], corners[j - 1]);
    for (int i = 0; i < n; ++i) out.push_back(corners[i].p);
    out.push_back(rayToSquare(centre, startDeg + sweepDeg));
}

}  // namespace

// NaN is turned into 0 first, since clamping isn't relied on to remove it.
void UIImage::setFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : math::clamp01(v); }

const Sprite* UIImage::currentSprite() const {
    if (sprite.empty()) return nullptr;
    Graphics* g = Graphics::current();
    return g ? g->sprites().get(sprite) : nullptr;
}

float UIImage::preferredSize(RectAxis axis) {
    const Sprite* s = currentSprite();
    if (!s || s->pixelsPerUnit <= 0) return 0;
    // At 100 pixels per unit a sprite pixel is one canvas unit; a 256-pixel sprite at 50 per unit
    // prefers 512.
    float k = 100.0f / s->pixelsPerUnit;
    return (axis == RectAxis::Horizontal ? s->width : s->height) * k;
}

void UIImage::setNativeSize() {
    if (RectTransform* rt = rectTransform()) {
        if (!currentSprite()) return;
        // Both anchors are brought to one point so that the size delta alone gives the size.
        rt->setAnchors(rt->anchorMin(), rt->anchorMin());
        rt->setSizeDelta({preferredSize(RectAxis::Horizontal), preferredSize(RectAxis::Vertical)});
    }
}

void UIImage::draw(UiPainter& painter, const RectTransform& rt, const Color& tint) {
    Color c = color * tint;
    if (c.a <= 0) return;
    Rect r = rt.rect();
    // A zero height would also divide by zero in the aspect ratio below.
    if (r.width == 0 || r.height == 0) return;
    const Sprite* s = currentSprite();
    const Texture* tex = s ? s->texture.get() : nullptr;

    if (preserveAspect && s && s->width > 0 && s->height > 0 && type != ImageType::Sliced && type != ImageType::Tiled) {
        float spriteRatio = s->width / s->height;
        float rectRatio = r.width / r.height;
        Vec2 pivot = rt.pivot();
        // The rectangle only shrinks, and the pivot divides the spare room: a square sprite in 200
        // by 100 with pivot 0.5 becomes 100 wide, moved 50 to the right.
        if (rectRatio > spriteRatio) {
            float w = r.height * spriteRatio;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            float h = r.width / spriteRatio;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }

    const Transform& t = transform();
    auto toScreen = [&](Vec2 unit) {
        return Vec2(t.transformPoint({r.x + unit.x * r.width, r.y + unit.y * r.height, 0}));
    };
    float fill = fillAmount();
    // A complete fill is drawn here whatever its method, so the wedge code never gets a full turn,
    // where start and end would coincide.
    if (type != ImageType::Filled || fill >= 1.0f) {
        painter.quad(tex, {toScreen({0, 0}), toScreen({0, 1}), toScreen({1, 1}), toScreen({1, 0})}, 0, 0, 1, 1, c);
        return;
    }
    if (fill <= 0) return;

    int origin = fillOrigin;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        if (fillMethod == FillMethod::Horizontal) {
            // Origin 1 fills from the far end, other values from the near one: 0.25 from the far
            // end covers 0.75 to 1. The texture is cut by the same limits, so the picture is
            // revealed rather than squeezed.
            if (origin == 1) x0 = 1 - fill;
            else x1 = fill;
        } else {
            if (origin == 1) y0 = 1 - fill;
            else y1 = fill;
        }
        // v runs from the top of the texture.
        painter.quad(tex, {toScreen({x0, y0}), toScreen({x0, y1}), toScreen({x1, y1}), toScreen({x1, y0})}, x0,
                     1 - y1, x1, 1 - y0, c);
        return;
    }

    Vec2 centre;
    float start = 0, span = 360;  // clockwise start angle and the method's full sweep
    switch (fillMethod) {
        case FillMethod::Radial90: {
            // Corners in clockwise order from the bottom left, each paired with the angle where
            // its clockwise quarter begins: from (0, 0) it runs from 90 down to 0.
            static const Vec2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            static const float starts[4] = {90, 0, -90, 180};
            // Wraps any origin into 0 to 3, negative ones included: -1 becomes 3.
            int o = ((origin % 4) + 4) % 4;
            centre = centres[o];
            start = starts[o];
            span = 90;
            break;
        }
        case FillMethod::Radial180: {
            static const Vec2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static const float starts[4] = {180, 90, 0, 270};
            int o = ((origin % 4) + 4) % 4;
            centre = centres[o];
            start = starts[o];
            span = 180;
            break;
        }
        default: {
            // In order: bottom, right, top, left.
            static const float starts[4] = {270, 0, 90, 180};
            int o = ((origin % 4) + 4) % 4;
            centre = {0.5f, 0.5f};
            start = starts[o];
            span = 360;
            break;
        }
    }
    float sweep = span * fill;
    // Clockwise fills run from `start` down; counter-clockwise ones grow from the other end of the
    // method's range (the full circle: from the same start, the other way).
    float from = (fillClockwise || fillMethod == FillMethod::Radial360) ? start : start - span;
    // Scratch buffers kept between calls so that their capacity is reused; each is cleared before
    // it is filled.
    static thread_local std::vector<Vec2> poly, pts, uvs;
    radialPolygon(centre, from, fillClockwise ? -sweep : sweep, poly);
    pts.clear();
    uvs.clear();
    for (Vec2 p : poly) {
        pts.push_back(toScreen(p));
        uvs.push_back({p.x, 1 - p.y});
    }
    painter.fan(tex, pts.data(), uvs.data(), static_cast<int>(pts.size()), c);
}

}  // namespace eng
