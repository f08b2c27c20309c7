/*
 * Keeps the list of enabled canvases, fits each root canvas to the screen and works out the scale
 * that links canvas units to pixels. refresh() asks scaleFactor(), which finds the root canvas and
 * its CanvasScaler, then writes the rectangle and the Transform from the result. Nested canvases
 * take their scale from the root and are left alone by refresh(). Point conversions refresh first,
 * then use the Transform. RectMask2D only registers and withdraws a clip request on its element's
 * rectangle.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {
struct CanvasList {
    std::vector<Canvas*> canvases;
    std::uint64_t sequence = 0;
};
CanvasList& list() {
    static CanvasList l;
    return l;
}
bool finitePositive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

// Removes the pointer here as well as in onDisable(), so the list can't keep a dangling entry;
// removing an absent one does nothing.
Canvas::~Canvas() {
    auto& v = list().canvases;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Canvas::onEnable() {
    auto& l = list();
    if (std::find(l.canvases.begin(), l.canvases.end(), this) == l.canvases.end()) l.canvases.push_back(this);
    // Each enabling takes a fresh, higher number, so a canvas switched off and on again counts as
    // the latest.
    sequence_ = ++l.sequence;
    refresh();
}

void Canvas::onDisable() {
    auto& v = list().canvases;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

const std::vector<Canvas*>& Canvas::allCanvases() { return list().canvases; }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = detail::uiFind<Canvas>(t->gameObject(), detail::kUiCanvas); c && c->enabled()) return false;
    return true;
}

// Walks to the top without stopping at the first match, so the outermost enabled canvas wins; with
// none above, the result is this canvas.
Canvas* Canvas::rootCanvas() {
    Canvas* found = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = detail::uiFind<Canvas>(t->gameObject(), detail::kUiCanvas); c && c->enabled()) found = c;
    return found;
}

float Canvas::scaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    // Recurses once at most, because the root canvas is its own root.
    if (root != this) return root->scaleFactor();
    const CanvasScaler* s = detail::uiFind<CanvasScaler>(gameObject(), detail::kUiScaler);
    if (!s || !s->enabled()) return 1;
    return s->computeScale(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), Screen::dpi());
}

Vec2 Canvas::size() const {
    float k = scaleFactor();
    return {static_cast<float>(Screen::width()) / k, static_cast<float>(Screen::height()) / k};
}

std::int32_t Canvas::effectiveSortingOrder() const {
    if (overrideSorting || isRootCanvas()) return sortingOrder;
    return const_cast<Canvas*>(this)->rootCanvas()->sortingOrder;
}

void Canvas::refresh() {
    if (!isRootCanvas()) return;
    float k = scaleFactor();
    // The rectangle first: its setters place the Transform, which the canvas then overrides (the
    // RectTransform picks that up as a direct move).
    if (RectTransform* rt = detail::rectOf(gameObject())) {
        Vec2 s = size();
        if (!(rt->anchorMin() == Vec2{0, 0}) || !(rt->anchorMax() == Vec2{0, 0})) rt->setAnchors({0, 0}, {0, 0});
        if (!(rt->pivot() == Vec2{0.5f, 0.5f})) rt->setPivot({0.5f, 0.5f});
        // With both anchors on one point, sizeDelta is the full size. A 1600x1200 screen at scale
        // 2 gives 800x600.
        if (!(rt->sizeDelta() == s)) rt->setSizeDelta(s);
    }
    Transform& t = transform();
    Vec3 centre{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f,
                t.position().z};
    if (!(t.position() == centre)) t.setPosition(centre);
    if (!(t.localRotation() == Quat::identity()) && t.parent() == nullptr) t.setLocalRotation(Quat::identity());
    else if (t.parent()) t.setRotation(Quat::identity());
    Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
    // The local scale must cancel the parent's so that the world scale comes out as k: k = 2 under
    // a parent scaled by 4 gives 0.5. A parent scale near zero can't be cancelled, so the value is
    // used undivided.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    Vec3 scale{div(k, parentScale.x), div(k, parentScale.y), div(1, parentScale.z)};
    if (!(t.localScale() == scale)) t.setLocalScale(scale);
}

Vec2 Canvas::screenToCanvasPoint(Vec2 screen) const {
    const_cast<Canvas*>(this)->refresh();
    return Vec2(transform().inverseTransformPoint({screen.x, screen.y, 0}));
}

Vec2 Canvas::canvasToScreenPoint(Vec2 p) const {
    const_cast<Canvas*>(this)->refresh();
    return Vec2(transform().transformPoint({p.x, p.y, 0}));
}

void Canvas::forceUpdateCanvases() { UiSystem::updateLayout(); }

// The settings are public fields that can change without notice, so they are part of the memo's
// key along with the screen values. A new field that affects compute() must be added to the
// comparison and to the stored memo, or old results will be returned.
float CanvasScaler::computeScale(float w, float h, float dpi) const {
    Memo& m = memo_;
    if (m.w == w && m.h == h && m.dpi == dpi && m.scaleFactor == scaleFactor && m.refW == referenceResolution.x &&
        m.refH == referenceResolution.y && m.match == matchWidthOrHeight && m.spriteDpi == defaultSpriteDPI &&
        m.mode == uiScaleMode && m.matchMode == screenMatchMode)
        return m.result;
    float k = compute(w, h, dpi);
    m = {w, h, dpi, scaleFactor, referenceResolution.x, referenceResolution.y, matchWidthOrHeight, defaultSpriteDPI,
         uiScaleMode, screenMatchMode, k};
    return k;
}

float CanvasScaler::compute(float w, float h, float dpi) const {
    float k = 1;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: k = scaleFactor; break;
        case ScaleMode::ScaleWithScreenSize: {
            // Must come before the divisions and logarithms below, which need positive sizes.
            if (!finitePositive(referenceResolution.x) || !finitePositive(referenceResolution.y) || w <= 0 || h <= 0)
                return 1;
            float rw = w / referenceResolution.x, rh = h / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    float m = math::clamp01(matchWidthOrHeight);
                    // Blending logarithms gives a weighted geometric mean: ratios 2 and 0.5 at
                    // match 0.5 give exp2(0.5 - 0.5) = 1, where a plain average would give 1.25.
                    k = std::exp2(std::log2(rw) * (1 - m) + std::log2(rh) * m);
                    break;
                }
                case ScreenMatchMode::Expand: k = std::min(rw, rh); break;
                case ScreenMatchMode::Shrink: k = std::max(rw, rh); break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize:
            k = finitePositive(defaultSpriteDPI) && finitePositive(dpi) ? dpi / defaultSpriteDPI : 1;
            break;
    }
    // Catches what the cases let through, such as a scaleFactor of zero, since size() divides by
    // this result.
    return finitePositive(k) ? k : 1;
}

void RectMask2D::onEnable() {
    if (RectTransform* rt = detail::rectOf(gameObject())) {
        rt->addClipRequest();
        target_ = rt;
    }
}

// Withdraws the request from the rectangle remembered at enabling, so requests stay paired; if
// that rectangle is gone, there is nothing to withdraw.
void RectMask2D::onDisable() {
    if (RectTransform* rt = target_.get()) rt->removeClipRequest();
    target_ = nullptr;
}

}  // namespace eng
