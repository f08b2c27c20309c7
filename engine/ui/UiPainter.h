#pragma once
// Draws UI geometry on the graphics device: textured or plain triangles in screen pixels (origin
// bottom-left, like the UI's world space), with a stack of clip rectangles. The UI pass keeps one
// and calls begin/end around each frame's drawing; vertex storage is reused from frame to frame.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Graphics;
class Texture;

class UiPainter {
public:
    UiPainter() = default;
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    void begin(Graphics& graphics);
    void end();  // drops any clip left and resets the device's clip
    Graphics& graphics() const { return *graphics_; }

    // A quad through four screen points (bottom-left, top-left, top-right, bottom-right) showing
    // the part u0..u1, v0..v1 of `texture` (v from the top; null: plain colour).
    void quad(const Texture* texture, const std::array<Vec2, 4>& corners, float u0, float v0, float u1, float v1,
              const Color& colour);
    // A triangle fan: points[0] is the centre. `uvs` gives texture coordinates per point.
    void fan(const Texture* texture, const Vec2* points, const Vec2* uvs, int count, const Color& colour);

    // Clipping in screen pixels; nested clips intersect. Drawing wholly outside is skipped.
    void pushClip(const Rect& screenRect);
    void popClip();
    bool clipped() const { return !clips_.empty(); }
    const Rect& clip() const { return clips_.back(); }

    std::size_t drawCalls() const { return drawCalls_; }

private:
    void applyClip();

    struct Vertex {  // the layout of SDL_Vertex
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    Graphics* graphics_ = nullptr;
    float height_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Rect> clips_;
    std::size_t drawCalls_ = 0;
};

}  // namespace eng
