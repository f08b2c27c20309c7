/*
 * Turns anchors, pivot, size delta and anchored position into a rectangle and a Transform local
 * position, and keeps the two in step. The last position written here is remembered, so a
 * Transform moved directly is noticed and absorbed into the anchored position on the next read.
 * Setters first settle the current position, then change their values, then place the element
 * against its parent's rectangle. Rectangles are worked out from the parent chain and cached only
 * during a pass, until the stamp changes.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace eng {

namespace {
Vec2 lerp2(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
}  // namespace

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? detail::rectOf(p->gameObject()) : nullptr;
}

// Keeps overwriting `found` on the way up, so the outermost enabled canvas wins, this element's
// own included.
Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    for (Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = detail::uiFind<Canvas>(t->gameObject(), detail::kUiCanvas); c && c->enabled()) found = c;
    return found;
}

// The result is in local space with the pivot at the origin. With anchors 0 to 1, a 200 wide
// parent and a size delta of -20, the width is 180, and pivot 0.5 puts the left edge at -90.
Rect RectTransform::rectWithParentSize(Vec2 parentSize) const {
    Vec2 size = sizeDelta_ + Vec2::scale(parentSize, anchorMax_ - anchorMin_);
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::parentRectNow() const {
    if (RectTransform* p = parentRect()) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    // Code that changes a rectangle must bump stamp_, or a running pass would go on returning the
    // old one.
    if (passes_ > 0 && cachedStamp_ == stamp_) return cachedRect_;
    Rect r = rectNow();
    if (passes_ > 0) {
        cachedRect_ = r;
        cachedStamp_ = stamp_;
    }
    return r;
}

Rect RectTransform::rectNow() const {
    // A root canvas ignores its anchors and size delta. With no parent rectangle and no enabled
    // canvas, the parent size is zero and the size delta alone gives the size.
    if (!parentRect()) {
        // A root canvas covers the screen.
        if (Canvas* c = detail::uiFind<Canvas>(gameObject(), detail::kUiCanvas); c && c->enabled()) {
            Vec2 s = c->size();
            return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
        }
    }
    return rectWithParentSize(parentRectNow().size());
}

// The point in the parent's space that anchoredPosition is measured from: the pivot's fraction of
// the way between the anchors.
Vec2 RectTransform::anchorReference(const Rect& p) const {
    Vec2 a = lerp2(anchorMin_, anchorMax_, pivot_);
    return {p.x + p.width * a.x, p.y + p.height * a.y};
}

// Runs once, on awake or on the first use of the position, whichever comes first.
void RectTransform::ensureInit() const {
    if (initialized_) return;
    initialized_ = true;
    anchorRef_ = anchorReference(parentRectNow());
    Vec2 lp(transform().localPosition());
    // Scene data places elements through anchoredPosition (the Transform left at 0, 0); anything
    // else placed the Transform on purpose and keeps it.
    if (!(lp == Vec2{0, 0})) anchoredPosition_ = lp - anchorRef_;
    Vec3 cur = transform().localPosition();
    Vec3 next{anchorRef_.x + anchoredPosition_.x, anchorRef_.y + anchoredPosition_.y, cur.z};
    if (!(next == cur)) transform().setLocalPosition(next);
    written_ = Vec2(next);
}

void RectTransform::awake() { ensureInit(); }

Vec2 RectTransform::anchoredPosition() const {
    ensureInit();
    Vec2 lp(transform().localPosition());
    // A mismatch means the Transform was moved from outside. With the reference at 50 and the
    // Transform moved to 80, the anchored position becomes 30.
    if (!(lp == written_)) {
        anchoredPosition_ = lp - anchorRef_;
        written_ = lp;
    }
    return anchoredPosition_;
}

void RectTransform::applyWithParent(const Rect& parentRect) {
    // Must be read before anchorRef_ is replaced, or a direct move would be measured from the new
    // reference.
    Vec2 ap = anchoredPosition();
    anchorRef_ = anchorReference(parentRect);
    Vec3 cur = transform().localPosition();
    Vec3 next{anchorRef_.x + ap.x, anchorRef_.y + ap.y, cur.z};
    if (!(next == cur)) {
        transform().setLocalPosition(next);
        ++stamp_;
    }
    written_ = Vec2(next);
}

void RectTransform::place() { applyWithParent(parentRectNow()); }

void RectTransform::setAnchorMin(Vec2 v) {
    ++stamp_;
    // Initialises against the old anchors if that has not happened yet. The anchored position then
    // stays the same while the element follows its new reference point.
    anchoredPosition();
    anchorMin_ = v;
    place();
}

void RectTransform::setAnchorMax(Vec2 v) {
    ++stamp_;
    anchoredPosition();
    anchorMax_ = v;
    place();
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    ++stamp_;
    anchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    place();
}

// The anchored position is kept, so the rectangle shifts around it: with both anchors at one
// point, going from pivot x 0 to 1 moves a 100 wide element 100 to the left.
void RectTransform::setPivot(Vec2 v) {
    ++stamp_;
    anchoredPosition();
    pivot_ = v;
    place();
}

void RectTransform::setSizeDelta(Vec2 v) {
    ++stamp_;
    anchoredPosition();
    sizeDelta_ = v;
    place();
}

void RectTransform::setAnchoredPosition(Vec2 v) {
    ++stamp_;
    // Left to place(), a first initialisation could derive a position from the Transform and
    // overwrite `v`.
    ensureInit();
    anchoredPosition_ = v;
    // Absorbing a move is pointless now; pretend the current local position is ours.
    written_ = Vec2(transform().localPosition());
    place();
}

// The lower-left corner measured from the lower-left anchor: position 10, size delta 100 and pivot
// 0.5 give -40, and offsetMax gives 60.
Vec2 RectTransform::offsetMin() const { return anchoredPosition() - Vec2::scale(sizeDelta_, pivot_); }

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vec2::scale(sizeDelta_, Vec2{1, 1} - pivot_);
}

void RectTransform::setOffsetMin(Vec2 v) {
    ++stamp_;
    Vec2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    // Moving by the share beyond the pivot holds the opposite corner still. Raising offsetMin from
    // -40 to -20 turns size delta 100 into 80 and position 10 into 20, so offsetMax remains 60.
    setAnchoredPosition(anchoredPosition() + Vec2::scale(offset, Vec2{1, 1} - pivot_));
}

void RectTransform::setOffsetMax(Vec2 v) {
    ++stamp_;
    Vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    setAnchoredPosition(anchoredPosition() + Vec2::scale(offset, pivot_));
}

void RectTransform::setSizeWithCurrentAnchors(RectAxis axis, float size) {
    int i = static_cast<int>(axis);
    Vec2 parentSize = parentRectNow().size();
    Vec2 sd = sizeDelta_;
    float ps = i == 0 ? parentSize.x : parentSize.y;
    // The anchors already contribute parent size times span, so only the rest goes into the size
    // delta: 150 wide in a 200 wide parent with span 1 needs -50.
    float span = i == 0 ? anchorMax_.x - anchorMin_.x : anchorMax_.y - anchorMin_.y;
    (i == 0 ? sd.x : sd.y) = size - ps * span;
    setSizeDelta(sd);
}

void RectTransform::setInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    float a = end ? 1.0f : 0.0f;
    // Absorbs a direct move first, since the other axis keeps its value from anchoredPosition_.
    anchoredPosition();
    Vec2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, ap = anchoredPosition_;
    if (axis == 0) {
        amin.x = amax.x = a;
        sd.x = size;
        // Both anchors sit on the edge, so the size delta is the whole size. Right edge, inset 10,
        // size 100, pivot 0.5: position -60, right side at -10.
        ap.x = end ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
    } else {
        amin.y = amax.y = a;
        sd.y = size;
        ap.y = end ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
    }
    anchorMin_ = amin;
    anchorMax_ = amax;
    sizeDelta_ = sd;
    ++stamp_;
    setAnchoredPosition(ap);
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    anchoredPosition();  // absorbs a direct move (keeps the bookkeeping in step)
    Rect r = rect();
    const Transform& t = transform();
    return {t.transformPoint({r.xMin(), r.yMin(), 0}), t.transformPoint({r.xMin(), r.yMax(), 0}),
            t.transformPoint({r.xMax(), r.yMax(), 0}), t.transformPoint({r.xMax(), r.yMin(), 0})};
}

// The upright box around all four corners, so a rotated element gives a box larger than itself.
Rect RectTransform::screenRect() const {
    auto c = worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::canvasRect() const {
    Rect s = screenRect();
    Canvas* c = rootCanvas();
    // Without an enabled canvas there is no scale to divide by, and the rectangle is returned
    // unscaled.
    if (!c) return s;
    float k = c->scaleFactor();
    return {s.x / k, s.y / k, s.width / k, s.height / k};
}

GameObject& createUiObject(std::string name, Transform* parent) {
    GameObject& g = GameObject::create(std::move(name), parent);
    g.addComponent<RectTransform>();
    return g;
}

}  // namespace eng
