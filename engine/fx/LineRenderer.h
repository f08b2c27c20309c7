#pragma once
// A line through a list of points, drawn in the world pass with the other renderers (sorted by
// sorting layer and order, see Renderer.h). Each segment is a solid strip whose width and colour
// run from `startWidth`/`startColor` at the first point to `endWidth`/`endColor` at the last,
// in proportion to the length travelled. Points are world positions with `useWorldSpace`, else
// local to the object's transform. Widths are world units (the transform's scale does not change
// them). Fewer than two points, or a line of no length, draw nothing. Disable the component to
// hide the line.
#include <cstddef>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();

    static void describe(TypeBuilder<LineRenderer>& t) {
        t.base<Renderer>();
        t.field("positions", &LineRenderer::positions)
            .field("useWorldSpace", &LineRenderer::useWorldSpace)
            .field("startWidth", &LineRenderer::startWidth)
            .field("endWidth", &LineRenderer::endWidth)
            .field("startColor", &LineRenderer::startColor)
            .field("endColor", &LineRenderer::endColor);
    }

    int positionCount() const { return static_cast<int>(positions.size()); }
    // New points are at the origin; negative counts count as 0.
    void setPositionCount(int count);
    // Out-of-range indices are refused (logged) / read as the origin.
    void setPosition(int index, const Vec3& position);
    Vec3 getPosition(int index) const;
    void setPositions(std::vector<Vec3> points) { positions = std::move(points); }
    void setWidth(float width) { startWidth = endWidth = width; }
    void setColor(const Color& c) { startColor = endColor = c; }

    // The points in world space.
    std::vector<Vec3> worldPositions() const;

    void draw(Graphics& graphics, const CameraView& view) override;
};

}  // namespace eng
