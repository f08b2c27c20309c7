/*
 * Runs the UI's per-frame passes over the canvas hierarchy: placement and layout, drawing, and
 * finding what lies under a screen point. Layout starts at root canvases and resolves each parent
 * before its children, while drawing and hit testing walk the canvases in sorted order, with
 * nested canvases that override sorting treated as separate starting points. Both walks share
 * scanNode, so they agree on which canvas owns a node, and both inherit group and clip state down
 * the tree. One static State holds the painter, the hooks, the sorted list and the frame of the
 * last layout. install connects these passes to the engine's frame and the render system's
 * overlay.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiPainter.h"

namespace eng {

namespace {

struct State {
    bool installed = false;
    HookId beginHook = 0;
    HookId resetHook = 0;
    std::uint64_t overlay = 0;
    UiPainter painter;
    // Scratch storage refilled by sortedCanvases, which keeps its capacity between calls.
    std::vector<Canvas*> sorted;
    std::size_t drawn = 0;
    // Frame of the last layout pass. Starting at -1 keeps frame 0 from looking already laid out.
    std::int64_t layoutFrame = -1;
};

State& st() {
    static State s;
    return s;
}

// Canvases that draw on their own (roots, and nested ones that override sorting), back to front.
const std::vector<Canvas*>& sortedCanvases() {
    // The returned reference is to shared storage, so the next call overwrites the list a caller
    // still holds.
    State& s = st();
    s.sorted.clear();
    for (Canvas* c : Canvas::allCanvases())
        if (c->alive() && c->isActiveAndEnabled() && (c->overrideSorting || c->isRootCanvas())) s.sorted.push_back(c);
    // Insertion sort: few canvases, stable, no allocation.
    for (std::size_t i = 1; i < s.sorted.size(); ++i) {
        // Each canvas moves down until the one before it should draw earlier. Equal orders fall
        // back to enableSequence, so the later-enabled canvas ends up in front. Orders 0, 5, 0,
        // enabled in that sequence, become 0, 0, 5 with the two zeros in their original order.
        for (std::size_t j = i; j > 0; --j) {
            Canvas* a = s.sorted[j - 1];
            Canvas* b = s.sorted[j];
            std::int32_t oa = a->effectiveSortingOrder(), ob = b->effectiveSortingOrder();
            if (oa < ob || (oa == ob && a->enableSequence() <= b->enableSequence())) break;
            std::swap(s.sorted[j - 1], s.sorted[j]);
        }
    }
    return s.sorted;
}

// ---- placement ----

void placeChildren(Transform& parent, const Rect& parentRect) {
    // Top-down order matters: a child's rectangle is worked out from the parent's, so the parent
    // must be placed before the recursion. Inactive objects are skipped together with everything
    // below them.
    for (Transform* child : parent.children()) {
        GameObject& g = child->gameObject();
        if (!g.activeInHierarchy()) continue;
        RectTransform* rt = detail::rectOf(g);
        if (rt) {
            rt->applyWithParent(parentRect);
            placeChildren(*child, rt->rect());
        } else {
            // An object without a RectTransform has no area to offer, so its children are placed
            // against an empty rectangle instead of the grandparent's.
            placeChildren(*child, Rect{});
        }
    }
}

// ---- drawing ----

struct DrawState {
    // Passed by value down the tree, so a group's change reaches its descendants but not its
    // siblings.
    float alpha = 1;
};

// The state a canvas starts from: the groups above it (for a nested canvas).
float groupAlphaAbove(GameObject& g) {
    // The walk starts at the parent because drawNode applies the canvas object's own groups.
    // Enabled groups multiply: 0.5 under 0.8 gives 0.4. A group that ignores its parents still
    // contributes its own alpha before the walk stops.
    float alpha = 1;
    for (Transform* t = g.transform().parent(); t; t = t->parent()) {
        for (Component* c : t->gameObject().components()) {
            if (!c->alive() || !(detail::uiKinds(*c) & detail::kUiCanvasGroup) || !c->enabled()) continue;
            auto* cg = static_cast<CanvasGroup*>(c);
            alpha *= cg->alpha;
            if (cg->ignoreParentGroups) return alpha;
        }
    }
    return alpha;
}

// Counterpart of groupAlphaAbove for presses. Going outwards, the first non-blocking group settles
// the answer as false, unless a nearer blocking group ignores its parents and ends the walk with
// true.
bool blocksAbove(GameObject& g) {
    for (Transform* t = g.transform().parent(); t; t = t->parent()) {
        for (Component* c : t->gameObject().components()) {
            if (!c->alive() || !(detail::uiKinds(*c) & detail::kUiCanvasGroup) || !c->enabled()) continue;
            auto* cg = static_cast<CanvasGroup*>(c);
            if (!cg->blocksRaycasts) return false;
            if (cg->ignoreParentGroups) return true;
        }
    }
    return true;
}

// One pass over a node's live components, shared by drawing and presses: finds the first
// RectTransform, gathers the UI kinds, and hands every other component but a canvas to `other`.
// False when a canvas that sorts on its own (and is not the root of this pass) takes the node out.
template <class Other>
bool scanNode(const std::vector<Component*>& comps, bool canvasRoot, RectTransform*& rt, std::uint32_t& all,
              Other&& other) {
    // The caller passes rt as null and all as zero. After an early false, all may be incomplete
    // and `other` may already have seen components listed before the canvas, so callers discard
    // the node at once.
    for (Component* c : comps) {
        if (!c->alive()) continue;
        std::uint32_t k = detail::uiKinds(*c);
        all |= k;
        if (k & detail::kUiRect) {
            if (!rt) rt = static_cast<RectTransform*>(c);
        } else if (k & detail::kUiCanvas) {
            auto* cv = static_cast<Canvas*>(c);
            // The pass's own root is exempt; otherwise an overriding canvas would reject itself
            // and never be drawn or hit.
            if (!canvasRoot && cv->enabled() && cv->overrideSorting) return false;
        } else {
            other(c, k);
        }
    }
    return true;
}

// Components are scanned in full before any graphic draws, so a CanvasGroup or Selectable affects
// graphics listed before it on the same object. The order is then graphics, children, caret, which
// puts children over their parent.
void drawNode(GameObject& g, DrawState state, bool canvasRoot) {
    if (!g.activeInHierarchy()) return;
    State& s = st();
    RectTransform* rt = nullptr;
    InputField* field = nullptr;
    const auto& comps = g.components();
    std::uint32_t all = 0;
    bool here = scanNode(comps, canvasRoot, rt, all, [&](Component* c, std::uint32_t k) {
        if (k & detail::kUiCanvasGroup) {
            auto* cg = static_cast<CanvasGroup*>(c);
            // Ignoring parents replaces the inherited alpha: with 0.5 inherited and 0.8 here, the
            // result is 0.8 instead of 0.4.
            if (cg->enabled()) state.alpha = cg->ignoreParentGroups ? cg->alpha : state.alpha * cg->alpha;
        } else if (k & detail::kUiSelectable) {
            auto* sel = static_cast<Selectable*>(c);
            if (sel->enabled()) sel->updateTint();
            if (k & detail::kUiInputField)
                if (auto* f = static_cast<InputField*>(sel); f->isFocused()) field = f;
        }
    });
    if (!here) return;  // draws at its own order
    if (rt && (all & detail::kUiGraphic)) {
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i];
            if (!c->alive() || !c->enabled() || !(detail::uiKinds(*c) & detail::kUiGraphic)) continue;
            auto* gr = static_cast<Graphic*>(c);
            // Group alpha and cross-fade multiply into the tint: 0.5 * 0.5 with a tint alpha of
            // 0.8 gives 0.2. Graphics faded to zero are neither drawn nor counted.
            float a = state.alpha * gr->crossFadeAlpha();
            if (a <= 0) continue;
            Color tint = gr->stateTint();
            tint.a *= a;
            gr->draw(s.painter, *rt, tint);
            ++s.drawn;
        }
    }
    // Pushed after the object's own graphics, so a mask cuts its children but not itself. The flag
    // is kept so that the pop matches the push even if clipsChildren changes in between.
    bool clip = rt && rt->clipsChildren();
    if (clip) s.painter.pushClip(rt->screenRect());
    // By index: drawing does not change the hierarchy, but a graphic's code might.
    const auto& kids = g.transform().children();
    for (std::size_t i = 0; i < kids.size(); ++i) drawNode(kids[i]->gameObject(), state, false);
    // After the children: the field's label has just laid itself out, and the caret goes on top.
    if (field && rt) field->drawCaret(s.painter, Color{1, 1, 1, state.alpha});
    if (clip) s.painter.popClip();
}

// ---- presses ----

struct HitState {
    // What a node inherits during hit testing. `clip` has meaning only while `clipped` is true.
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

// Mirrors drawNode's traversal and appends hits in drawing order, parents before children, which
// lets uiRaycastAll obtain topmost-first by reversing the list.
void hitNode(GameObject& g, Vec2 p, HitState state, bool canvasRoot, std::vector<GameObject*>& out) {
    if (!g.activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    const auto& comps = g.components();
    std::uint32_t all = 0;
    bool here = scanNode(comps, canvasRoot, rt, all, [&](Component* c, std::uint32_t k) {
        if (!(k & detail::kUiCanvasGroup)) return;
        auto* cg = static_cast<CanvasGroup*>(c);
        if (cg->enabled()) state.blocks = cg->ignoreParentGroups ? cg->blocksRaycasts : state.blocks && cg->blocksRaycasts;
    });
    if (!here) return;  // hit at its own order
    // A non-blocking group skips this object's graphics but not its children, because a group
    // further down may ignore its parents and block again.
    if (rt && (all & detail::kUiGraphic) && state.blocks && (!state.clipped || state.clip.contains(p))) {
        for (Component* c : comps) {
            if (!c->alive() || !c->enabled() || !(detail::uiKinds(*c) & detail::kUiGraphic)) continue;
            auto* gr = static_cast<Graphic*>(c);
            if (gr->raycastTarget && gr->raycast(p)) {
                out.push_back(&g);
                // One hit is enough: an object with several graphics must appear once in the list.
                break;
            }
        }
    }
    if (rt && rt->clipsChildren()) {
        Rect r = rt->screenRect();
        // The object itself was tested above, before its own mask applies, matching how drawing
        // leaves it unclipped.
        if (!r.contains(p)) return;  // nothing below can be hit
        if (state.clipped) {
            float x0 = std::max(r.xMin(), state.clip.xMin()), y0 = std::max(r.yMin(), state.clip.yMin());
            float x1 = std::min(r.xMax(), state.clip.xMax()), y1 = std::min(r.yMax(), state.clip.yMax());
            r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        state.clipped = true;
        state.clip = r;
    }
    const auto& kids = g.transform().children();
    for (std::size_t i = 0; i < kids.size(); ++i) hitNode(kids[i]->gameObject(), p, state, false, out);
}

}  // namespace

namespace detail {

std::uint32_t uiKinds(const Component& c) {
    // Direct-mapped by the type's address; a miss works the answer out with dynamic_cast.
    struct Entry {
        const TypeInfo* type = nullptr;
        std::uint32_t kinds = 0;
    };
    // The full type address is compared, so a collision costs a recomputation but never gives a
    // wrong answer. Addresses 0x1000 and 0x2000 both map to slot 0 and would evict each other.
    static Entry cache[256];
    const TypeInfo* t = &c.typeInfo();
    Entry& e = cache[(reinterpret_cast<std::uintptr_t>(t) >> 4) & 255];
    if (e.type == t) return e.kinds;
    Component* p = const_cast<Component*>(&c);
    std::uint32_t k = 0;
    // Bits accumulate across base classes: an InputField is also a Selectable and carries both
    // bits, which the casts in drawNode rely on.
    if (dynamic_cast<RectTransform*>(p)) k |= kUiRect;
    if (dynamic_cast<Canvas*>(p)) k |= kUiCanvas;
    if (dynamic_cast<CanvasGroup*>(p)) k |= kUiCanvasGroup;
    if (dynamic_cast<Selectable*>(p)) k |= kUiSelectable;
    if (dynamic_cast<Graphic*>(p)) k |= kUiGraphic;
    if (dynamic_cast<InputField*>(p)) k |= kUiInputField;
    if (dynamic_cast<LayoutGroup*>(p)) k |= kUiLayoutGroup;
    if (dynamic_cast<ContentSizeFitter*>(p)) k |= kUiFitter;
    if (dynamic_cast<LayoutElement*>(p)) k |= kUiLayoutElement;
    if (dynamic_cast<CanvasScaler*>(p)) k |= kUiScaler;
    e = {t, k};
    return k;
}

RectTransform* rectOf(const GameObject& g) { return uiFind<RectTransform>(g, kUiRect); }

void uiRaycastAll(Vec2 p, std::vector<GameObject*>& out) {
    out.clear();
    State& s = st();
    // Presses may be routed before this frame's drawing, so positions are brought up to date
    // first. Further raycasts in the same frame reuse that layout.
    if (s.layoutFrame != static_cast<std::int64_t>(Time::frameCount())) UiSystem::updateLayout();
    RectTransform::PassScope scope;
    for (Canvas* c : sortedCanvases()) {
        HitState h;
        // The walk starts at the nested canvas and never visits its ancestors, so their groups
        // have to be folded in here.
        if (!c->isRootCanvas()) h.blocks = blocksAbove(c->gameObject());
        hitNode(c->gameObject(), p, h, true, out);
    }
    std::reverse(out.begin(), out.end());
}

}  // namespace detail

void UiSystem::updateLayout() {
    State& s = st();
    s.layoutFrame = static_cast<std::int64_t>(Time::frameCount());
    RectTransform::PassScope scope;
    for (Canvas* c : Canvas::allCanvases()) {
        // Nested canvases are placed as descendants of their root, so starting from them as well
        // would repeat the work.
        if (!c->alive() || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        c->refresh();
        RectTransform* rt = detail::rectOf(c->gameObject());
        if (!rt) continue;
        // Placement runs on both sides of the rebuild: the first gives layout current rectangles
        // to work from, the second carries the sizes and positions it changed down to the
        // descendants.
        placeChildren(c->transform(), rt->rect());
        LayoutUtility::rebuild(*rt);
        placeChildren(c->transform(), rt->rect());
    }
}

void UiSystem::render(Graphics& graphics) {
    State& s = st();
    // Runs even if a raycast already laid out this frame, so changes made since then are in what
    // gets drawn.
    updateLayout();
    RectTransform::PassScope scope;
    s.drawn = 0;
    s.painter.begin(graphics);
    for (Canvas* c : sortedCanvases()) {
        DrawState d;
        if (!c->isRootCanvas()) d.alpha = groupAlphaAbove(c->gameObject());
        drawNode(c->gameObject(), d, true);
    }
    s.painter.end();
}

std::size_t UiSystem::drawnGraphics() { return st().drawn; }

void UiSystem::install() {
    State& s = st();
    if (s.installed) return;
    s.installed = true;
    s.beginHook = Engine::addHook(FrameStage::BeginFrame, [] { EventSystem::process(); });
    s.overlay = RenderSystem::addOverlay([](Graphics& g) { UiSystem::render(g); });
    // uninstall leaves this hook in place, so the check keeps a later install from registering a
    // second one.
    if (!s.resetHook) s.resetHook = Engine::addResetHook([] {
        EventSystem::reset();
        TextInput::clear();
        TextInput::stop();
    });
}

// Clearing `installed` and both handles lets install register the frame hook and the overlay
// afresh.
void UiSystem::uninstall() {
    State& s = st();
    if (!s.installed) return;
    s.installed = false;
    Engine::removeHook(s.beginHook);
    RenderSystem::removeOverlay(s.overlay);
    s.beginHook = 0;
    s.overlay = 0;
}

void registerUiTypes() {
    // These strings are what scene data uses to name components, so renaming one stops existing
    // scenes from finding its type.
    registerComponent<RectTransform>("RectTransform");
    registerComponent<Canvas>("Canvas");
    registerComponent<CanvasScaler>("CanvasScaler");
    registerComponent<CanvasGroup>("CanvasGroup");
    registerComponent<RectMask2D>("RectMask2D");
    registerComponent<UIImage>("Image");
    registerComponent<Text>("Text");
    registerComponent<RichText>("RichText");
    registerComponent<Button>("Button");
    registerComponent<Toggle>("Toggle");
    registerComponent<ToggleGroup>("ToggleGroup");
    registerComponent<Slider>("Slider");
    registerComponent<ScrollRect>("ScrollRect");
    registerComponent<InputField>("InputField");
    registerComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    registerComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
    registerComponent<GridLayoutGroup>("GridLayoutGroup");
    registerComponent<ContentSizeFitter>("ContentSizeFitter");
    registerComponent<LayoutElement>("LayoutElement");
    UiSystem::install();
}

}  // namespace eng
