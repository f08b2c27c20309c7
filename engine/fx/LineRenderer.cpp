/*
 * Draws a polyline as rotated, tinted quads of a white texture. draw() takes the points in world
 * space, measures the whole length, then walks the segments and cuts them into pieces whose width
 * and colour depend on the distance travelled so far. The setters only change the stored points,
 * which are read afresh at each draw.
 */
#include "engine/fx/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/fx/FxDraw.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace eng {

void LineRenderer::setPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineRenderer::setPosition(int index, const Vec3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::error("LineRenderer.setPosition: index " + std::to_string(index) + " out of range (" +
                   std::to_string(positionCount()) + " points) on " + name());
        return;
    }
    positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<std::size_t>(index)];
}

std::vector<Vec3> LineRenderer::worldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().transformPoint(p));
    return out;
}

void LineRenderer::draw(Graphics& graphics, const CameraView& view) {
    if (positions.size() < 2) return;
    std::vector<Vec3> pts = worldPositions();
    float total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) total += Vec3::distance(pts[i - 1], pts[i]);
    // Written as a negated comparison so that a NaN length is turned away too; `total` is a
    // divisor below.
    if (!(total > 1e-6f) || !std::isfinite(total)) return;
    const Texture* white = fxdetail::whiteTexture(graphics);
    if (!white) return;
    // A gradient is drawn as pieces a few pixels long. The device places quads on whole pixels,
    // so an opaque piece reaches one pixel into the next one to leave no crack between them (a
    // translucent one does not, as the overlap would show as a darker seam).
    const bool uniform = startColor == endColor && startWidth == endWidth;
    const float ppu = view.pixelsPerUnit > 0 ? view.pixelsPerUnit : 1.0f;
    constexpr float kPiecePixels = 6;
    constexpr int kMostPieces = 32;
    float travelled = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Vec3 a = pts[i - 1], b = pts[i];
        float len = Vec3::distance(a, b);
        if (len <= 1e-6f) continue;
        float flat = Vec2::distance(Vec2(a), Vec2(b));  // the length the camera sees
        // At 32 pixels per unit, a segment 2 units long covers 64 pixels and becomes 10 pieces.
        // The cap of 32 bounds the quads per segment, so pieces of long segments grow past 6
        // pixels.
        int pieces = uniform ? 1 : std::clamp(static_cast<int>(flat * ppu / kPiecePixels), 1, kMostPieces);
        float angle = std::atan2(b.y - a.y, b.x - a.x) * kRad2Deg;
        Quat rot = Quat::euler(0, 0, angle);
        for (int j = 0; j < pieces; ++j) {
            float f0 = static_cast<float>(j) / pieces, f1 = static_cast<float>(j + 1) / pieces;
            // Sampled at the middle of the piece. With segments of length 1 and 3, the first of
            // two pieces in the second segment has u = (1 + 0.75) / 4 = 0.4375.
            float u = (travelled + len * (f0 + f1) * 0.5f) / total;
            float width = startWidth + (endWidth - startWidth) * u;
            if (width <= 0) continue;
            Color c = Color::lerp(startColor, endColor, u);
            if (c.a <= 0) continue;
            float pieceLen = flat * (f1 - f0);
            if (j + 1 < pieces && c.a >= 1) pieceLen += 1.0f / ppu;
            // The quad is anchored at the middle of its left edge (0, 0.5), so it extends from the
            // piece's start along the segment, with half its width on each side.
            RenderSystem::drawWorldQuad(graphics, view, *white, Vec3::lerp(a, b, f0), rot, pieceLen, width, 0.0f, 0.5f,
                                        false, false, c);
        }
        // Uses the full 3D length, as `total` does, so that u reaches the end of its range at the
        // last point.
        travelled += len;
    }
}

}  // namespace eng
