#pragma once
// Draws the world each frame: every enabled camera, lowest depth first, draws the renderers of
// its culling mask sorted back to front (see Renderer.h), then the overlays (screen-space layers
// such as the UI) draw on top. `install()` puts this in the frame loop's Render stage, drawing on
// the current graphics device when there is one; the application presents the frame afterwards.
//
// Per frame the work is a sort of small keys and one draw call per visible renderer: no allocation
// once the lists have grown, no name lookups.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"

namespace eng {

class Graphics;
class Renderer;
class Texture;
struct CameraView;

class RenderSystem {
public:
    // Registers the render components (Camera, SpriteRenderer, TextMesh) for scenes.
    static void registerTypes();
    // Adds the Render-stage hook once; harmless to call again.
    static void install();
    static void uninstall();

    // Draws one frame on `graphics` (what the hook does).
    static void renderFrame(Graphics& graphics);

    // Overlays draw after the cameras, in the order added.
    static std::uint64_t addOverlay(std::function<void(Graphics&)> draw);
    static void removeOverlay(std::uint64_t id);

    // Counts for tests and tools.
    static std::size_t rendererCount();   // enabled renderers
    static std::size_t drawnLastFrame();  // renderer draws in the last frame (all cameras)

    // A textured rectangle placed in the world: `pivotX/pivotY` (fractions from the bottom-left)
    // sits on `position`; `width`/`height` are world units, negative to mirror; it turns with
    // `rotation` about z. Off-screen rectangles are skipped.
    static void drawWorldQuad(Graphics& graphics, const CameraView& view, const Texture& texture, const Vec3& position,
                              const Quat& rotation, float width, float height, float pivotX, float pivotY, bool flipX,
                              bool flipY, const Color& tint);

    // Draw-list bookkeeping for Renderer: enter lists it (once) and gives the next enable
    // sequence, in one call (a renderer's enable: every pooled spawn runs it); remove unlists it.
    static std::uint64_t enter(Renderer* r);
    static void remove(Renderer* r);
};

}  // namespace eng
