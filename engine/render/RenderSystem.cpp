/*
 * Turns the set of enabled renderers into draw calls once a frame. Renderers join the shared state
 * through enter and leave through remove, which keep the list unsorted and cheap to change.
 * renderFrame then builds sort keys from that list, walks them once per camera and finishes with
 * the overlays. Renderers can place their pictures with drawWorldQuad, which converts a world
 * rectangle into the device's top-left pixel space.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace eng {
namespace {

// Sort key copied from a renderer each frame, so comparisons touch plain integers only. Each
// enable gets its own sequence, so two listed renderers never tie and std::sort, which is not
// stable, still gives the same order every frame.
struct Key {
    int layer;
    std::int32_t order;
    std::uint64_t sequence;
    Renderer* renderer;
    bool operator<(const Key& o) const {
        if (layer != o.layer) return layer < o.layer;
        if (order != o.order) return order < o.order;
        return sequence < o.sequence;
    }
};

struct Overlay {
    std::uint64_t id;
    std::function<void(Graphics&)> draw;
};

struct State {
    std::vector<Renderer*> renderers;
    std::vector<Key> keys;
    std::vector<Camera*> cameras;
    std::vector<Overlay> overlays;
    std::uint64_t sequence = 0;
    std::uint64_t overlayIds = 0;
    std::size_t drawn = 0;
    HookId hook = 0;
};

State& st() {
    static State* const s = new State();  // never destroyed: renderers may leave after static teardown
    return *s;
}

// Clamps before rounding, because an out-of-range float would not fit the byte: 0.5 gives 128 and
// 1.7 gives 255.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(math::clamp01(v) * 255.0f)); }

}  // namespace

void RenderSystem::registerTypes() {
    registerComponent<Camera>("Camera");
    registerComponent<SpriteRenderer>("SpriteRenderer");
    registerComponent<TextMesh>("TextMesh");
}

void RenderSystem::install() {
    State& s = st();
    if (s.hook) return;
    // The device is looked up on every frame, so the hook may be installed before one exists and
    // keeps working when it is replaced.
    s.hook = Engine::addHook(FrameStage::Render, [] {
        if (Graphics* g = Graphics::current()) renderFrame(*g);
    });
}

void RenderSystem::uninstall() {
    State& s = st();
    if (s.hook) Engine::removeHook(s.hook);
    s.hook = 0;
}

namespace {
// The list's growth kept out of line, so the usual add saves no registers for it.
[[gnu::noinline]] void grow(std::vector<Renderer*>& list) { list.reserve(list.empty() ? 64 : list.size() * 2); }
}  // namespace

// A renderer already listed keeps its slot but still gets a fresh sequence, which moves it in
// front of its equals.
std::uint64_t RenderSystem::enter(Renderer* r) {
    State& s = st();
    if (r->listIndex() < 0) {
        r->listIndex() = static_cast<int>(s.renderers.size());
        if (s.renderers.size() == s.renderers.capacity()) grow(s.renderers);
        s.renderers.push_back(r);
    }
    return ++s.sequence;
}

// Constant-time removal: the last entry fills the gap, so taking B out of A, B, C, D leaves A, D,
// C. The lost order does not matter because renderFrame sorts. A second call, such as the
// destructor's after a disable, stops at the index check.
void RenderSystem::remove(Renderer* r) {
    State& s = st();
    int i = r->listIndex();
    if (i < 0 || i >= static_cast<int>(s.renderers.size()) || s.renderers[i] != r) return;
    Renderer* last = s.renderers.back();
    s.renderers[i] = last;
    last->listIndex() = i;
    s.renderers.pop_back();
    // Must come last: when r is itself the final entry, the line that renumbers the moved entry
    // has just written i into it.
    r->listIndex() = -1;
}

std::size_t RenderSystem::rendererCount() { return st().renderers.size(); }
std::size_t RenderSystem::drawnLastFrame() { return st().drawn; }

// Ids count up from 1 and are not reused, so removing 0 or an old id does nothing.
std::uint64_t RenderSystem::addOverlay(std::function<void(Graphics&)> draw) {
    State& s = st();
    s.overlays.push_back({++s.overlayIds, std::move(draw)});
    return s.overlayIds;
}

void RenderSystem::removeOverlay(std::uint64_t id) {
    auto& o = st().overlays;
    o.erase(std::remove_if(o.begin(), o.end(), [&](const Overlay& x) { return x.id == id; }), o.end());
}

void RenderSystem::renderFrame(Graphics& g) {
    State& s = st();
    Screen::setSize(g.width(), g.height());
    s.keys.clear();
    for (Renderer* r : s.renderers) s.keys.push_back({r->sortingLayerIndex(), r->sortingOrder, r->enableSequence(), r});
    std::sort(s.keys.begin(), s.keys.end());

    // By depth, keeping the enable order among equals (insertion sort: few cameras, no allocation).
    s.cameras.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    for (std::size_t i = 1; i < s.cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && s.cameras[j]->depth < s.cameras[j - 1]->depth; --j)
            std::swap(s.cameras[j], s.cameras[j - 1]);
    s.drawn = 0;
    // With no camera nothing else would clear the frame, and overlays would draw over stale
    // pixels.
    if (s.cameras.empty()) g.clear({0, 0, 0, 255});
    for (Camera* cam : s.cameras) {
        if (cam->clearFlags == CameraClearFlags::SolidColor) {
            const Color& c = cam->backgroundColor;
            g.clear({byte(c.r), byte(c.g), byte(c.b), 255});
        }
        CameraView view = cam->view();
        for (const Key& k : s.keys) {
            int layer = k.renderer->gameObject().layer();
            // Bit n of the mask admits layer n: a mask of 32 draws layer 5 alone.
            if (!((static_cast<std::uint32_t>(view.cullingMask) >> layer) & 1u)) continue;
            k.renderer->draw(g, view);
            ++s.drawn;
        }
    }
    for (auto& o : s.overlays) o.draw(g);
}

void RenderSystem::drawWorldQuad(Graphics& g, const CameraView& view, const Texture& texture, const Vec3& position,
                                 const Quat& rotation, float width, float height, float pivotX, float pivotY,
                                 bool flipX, bool flipY, const Color& tint) {
    // A flip and a negative size cancel out, so flipX with width -2 draws unmirrored.
    bool fx = flipX != (width < 0);
    bool fy = flipY != (height < 0);
    float w = std::fabs(width) * view.pixelsPerUnit;
    float h = std::fabs(height) * view.pixelsPerUnit;
    if (w < 0.01f || h < 0.01f) return;
    // Mirroring moves the pivot to the opposite side: 0.25 from the left becomes 0.75, which keeps
    // the same point of the picture on the position.
    float px = fx ? 1 - pivotX : pivotX;
    float py = fy ? 1 - pivotY : pivotY;
    Vec2 at = view.toDevice(position);
    float reach = w + h;  // covers any rotation about any pivot inside the rectangle
    if (at.x < -reach || at.y < -reach || at.x > view.width + reach || at.y > view.height + reach) return;
    Vec3 right = view.inverseRotation.rotate(rotation.rotate(Vec3::right()));
    float angle = std::atan2(right.y, right.x) * kRad2Deg;
    gfx::Quad q;
    // The pivot counts up from the bottom while device y runs down, hence 1 - py. An unmirrored 40
    // x 20 pixel quad with pivot (0.5, 0) at (100, 100) starts at (80, 80) and turns about (20,
    // 20) within itself.
    q.x = at.x - px * w;
    q.y = at.y - (1 - py) * h;
    q.w = w;
    q.h = h;
    q.pivotX = px * w;
    q.pivotY = (1 - py) * h;
    // World angles run counter-clockwise and the quad's clockwise, so the sign changes.
    q.angle = -angle;
    q.flipX = fx;
    q.flipY = fy;
    q.tint = {byte(tint.r), byte(tint.g), byte(tint.b), byte(tint.a)};
    g.draw(texture, q);
}

}  // namespace eng
