/*
 * Moves a content rectangle within a view by writing its anchored position, and measures both in
 * the view's local space to find how far the content has left the view. Drag and wheel handlers
 * place the content at once; `lateUpdate` then applies spring-back, inertia and clamping, samples
 * the drag velocity and reports movement. Limits and normalised positions rest on the same
 * `bounds` measurement. `velocity_` carries motion from a drag into later frames, and
 * `prevPosition_` links one frame's position to the next.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

float axisOf(Vec2 v, int a) { return a == 0 ? v.x : v.y; }
float& axisRef(Vec2& v, int a) { return a == 0 ? v.x : v.y; }

// Turns the distance dragged past an edge into the smaller distance shown, with the same sign and
// always short of `viewSize`. Dragging 100 past the edge of a 200 view gives (1 − 1/1.275) × 200,
// about 43.
float rubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (the usual game smoothing step).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0) return current;
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float goal = target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step reached or passed the target, from either side; landing exactly on it
    // with no velocity prevents oscillation around the edge.
    if ((goal - current > 0) == (out > goal)) {
        out = goal;
        velocity = 0;
    }
    return out;
}

// All four corners are converted because rotation or scale between the two spaces can make any of
// them the extreme one.
Rect boundsIn(const Transform& space, const RectTransform& rt) {
    auto c = rt.worldCorners();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vec3& w : c) {
        Vec3 p = space.inverseTransformPoint(w);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return detail::rectOf(gameObject());
}

bool ScrollRect::bounds(Rect& view, Rect& contentBounds) const {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c) return false;
    view = v->rect();
    contentBounds = boundsIn(v->transform(), *c);
    // Content smaller than the view counts as the view's size, placed by the content's pivot.
    Vec2 pivot = c->pivot();
    // With a view of 200 and content of 100, the excess is 100: pivot 0.5 adds 50 on both sides,
    // while a vertical pivot of 1 adds it all below, which keeps the content at the top.
    // Afterwards the content is at least as large as the view, so a gap can open at only one end
    // of an axis.
    for (int a = 0; a < 2; ++a) {
        float excess = axisOf(view.size(), a) - (a == 0 ? contentBounds.width : contentBounds.height);
        if (excess > 0) {
            if (a == 0) {
                contentBounds.x -= excess * pivot.x;
                contentBounds.width = view.width;
            } else {
                contentBounds.y -= excess * pivot.y;
                contentBounds.height = view.height;
            }
        }
    }
    return true;
}

// Returns the correction to add to the position, zero on an axis that is within limits or switched
// off. With a view of 0..100 and content of 0..300, a delta of +20 opens a gap on the left and
// yields −20. The 0.001 tolerance keeps rounding errors from counting as a gap.
Vec2 ScrollRect::offsetFor(Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Rect view, cb;
    if (!bounds(view, cb)) return offset;
    if (horizontal) {
        float minOffset = view.xMin() - (cb.xMin() + delta.x);
        float maxOffset = view.xMax() - (cb.xMax() + delta.x);
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        float minOffset = view.yMin() - (cb.yMin() + delta.y);
        float maxOffset = view.yMax() - (cb.yMax() + delta.y);
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

// Holds a switched-off axis at its current value, so callers may pass a full two-axis position,
// and skips the write when nothing changes.
void ScrollRect::setContentAnchoredPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (!(p == cur)) c->setAnchoredPosition(p);
}

float ScrollRect::normalized(int axis) {
    UiSystem::updateLayout();
    Rect view, cb;
    if (!bounds(view, cb)) return 0;
    float cs = axis == 0 ? cb.width : cb.height, vs = axis == 0 ? view.width : view.height;
    float cmin = axis == 0 ? cb.xMin() : cb.yMin(), vmin = axis == 0 ? view.xMin() : view.yMin();
    // Content that fits has no hidden length to divide by, so it reads as one end or the other.
    if (cs <= vs + 0.001f) return vmin > cmin + 0.001f ? 1.0f : 0.0f;
    // A view of 0..100 over content of −50..250 gives 50 / 200 = 0.25.
    return (vmin - cmin) / (cs - vs);
}

void ScrollRect::setNormalized(int axis, float v) {
    if (std::isnan(v)) return;
    UiSystem::updateLayout();
    RectTransform* c = content.get();
    Rect view, cb;
    if (!c || !bounds(view, cb)) return;
    float cs = axis == 0 ? cb.width : cb.height, vs = axis == 0 ? view.width : view.height;
    float cmin = axis == 0 ? cb.xMin() : cb.yMin(), vmin = axis == 0 ? view.xMin() : view.yMin();
    float hidden = cs - vs;
    // Continuing that example, v = 0.5 wants the content's start at −100; it is at −50, so the
    // anchored position changes by −50. `v` is not clamped here, so values outside 0..1 ask for a
    // place beyond the ends.
    float wantedMin = vmin - v * hidden;
    // Content bounds are in the viewport's units; the content's anchored position is in its
    // parent's, which are the same unless something between them is scaled.
    Vec2 ap = c->anchoredPosition();
    float next = axisOf(ap, axis) + (wantedMin - cmin);
    if (std::fabs(axisOf(ap, axis) - next) > 0.01f) {
        axisRef(ap, axis) = next;
        c->setAnchoredPosition(ap);
        // Leftover velocity would carry the content away from the place just set.
        axisRef(velocity_, axis) = 0;
    }
}

float ScrollRect::horizontalNormalizedPosition() { return normalized(0); }
float ScrollRect::verticalNormalizedPosition() { return normalized(1); }
Vec2 ScrollRect::normalizedPosition() { return {normalized(0), normalized(1)}; }
void ScrollRect::setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
void ScrollRect::setVerticalNormalizedPosition(float v) { setNormalized(1, v); }
void ScrollRect::setNormalizedPosition(Vec2 v) {
    setNormalized(0, v.x);
    setNormalized(1, v.y);
}

// `clipped_` remembers which rectangle holds this component's clip request, so a changed
// `viewport` moves the request across and the counts stay balanced. Running it again without a
// change does nothing.
void ScrollRect::updateClip() {
    RectTransform* want = viewRect();
    RectTransform* have = clipped_.get();
    if (want == have) return;
    if (have) have->removeClipRequest();
    if (want) want->addClipRequest();
    clipped_ = want;
}

void ScrollRect::onEnable() {
    updateClip();
    // The first `lateUpdate` after enabling only records the position, so moves made while
    // disabled are not reported.
    hasPrev_ = false;
}

void ScrollRect::onDisable() {
    if (RectTransform* r = clipped_.get()) r->removeClipRequest();
    clipped_ = nullptr;
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::onInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::onBeginDrag(PointerEventData& e) {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c) return;
    Vec2 local;
    if (!RectTransformUtility::screenPointToLocalPointInRectangle(*v, e.position, local)) return;
    pointerStartLocal_ = local;
    contentStartPosition_ = c->anchoredPosition();
    // Set last, so a drag whose start could not be measured is ignored by `onDrag`.
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
    if (!dragging_) return;
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c) return;
    Vec2 local;
    if (!RectTransformUtility::screenPointToLocalPointInRectangle(*v, e.position, local)) return;
    // Measured from the drag's start and not from the previous event, so the rubber-band reduction
    // below does not build up from one event to the next.
    Vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
    Vec2 offset = offsetFor(position - c->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect view, cb;
        bounds(view, cb);
        // `position` is on the edge by now. An offset of −100 in a 200 view makes `rubberDelta`
        // about −43, and subtracting that leaves the content 43 past the edge.
        if (offset.x != 0) position.x -= rubberDelta(offset.x, view.width);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, view.height);
    }
    setContentAnchoredPosition(position);
}

void ScrollRect::onEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::onScroll(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 delta = e.scrollDelta;
    delta.y = -delta.y;  // the wheel away from the user shows what is above
    // A view that scrolls along one axis takes whichever wheel axis moved more, so a sideways
    // wheel still scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = c->anchoredPosition() + delta * scrollSensitivity;
    // Only Clamped is limited here; Elastic content may overshoot and is pulled back by
    // `lateUpdate`.
    if (movementType == MovementType::Clamped) position += offsetFor(position - c->anchoredPosition());
    setContentAnchoredPosition(position);
}

void ScrollRect::lateUpdate() {
    updateClip();
    RectTransform* c = content.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Vec2 offset = offsetFor({0, 0});
    if (!dragging_ && dt > 0 && (offset.sqrLength() > 0 || velocity_.sqrLength() > 0)) {
        Vec2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Outside the edges the spring replaces inertia on that axis; its target, position
            // plus offset, is the edge itself.
            if (movementType == MovementType::Elastic && axisOf(offset, a) != 0) {
                float speed = axisOf(velocity_, a);
                axisRef(position, a) =
                    smoothDamp(axisOf(position, a), axisOf(position, a) + axisOf(offset, a), speed, elasticity, dt);
                // Dropping speeds below 1 lets the motion end instead of creeping on.
                if (std::fabs(speed) < 1) speed = 0;
                axisRef(velocity_, a) = speed;
            } else if (inertia) {
                // The power makes the slowdown independent of frame rate: at 0.135, a speed of 100
                // falls to 13.5 after one second, however many frames that takes.
                float speed = axisOf(velocity_, a) * std::pow(decelerationRate, dt);
                if (std::fabs(speed) < 1) speed = 0;
                axisRef(velocity_, a) = speed;
                axisRef(position, a) += speed * dt;
            } else {
                axisRef(velocity_, a) = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += offsetFor(position - c->anchoredPosition());
        setContentAnchoredPosition(position);
    }
    Vec2 now = c->anchoredPosition();
    if (dragging_ && inertia && dt > 0) {
        Vec2 v = (now - prevPosition_) / dt;
        // Blends in the newest speed to smooth uneven pointer movement: a 0.02 s frame moves the
        // velocity 20% of the way, and frames of 0.1 s or longer replace it.
        velocity_ = Vec2::lerp(velocity_, v, std::min(1.0f, dt * 10));
    }
    // Comparing positions once per frame catches moves from any source, including code that sets
    // the content directly, and merges several into one call.
    if (hasPrev_ && !(now == prevPosition_)) onValueChanged.invoke();
    prevPosition_ = now;
    hasPrev_ = true;
}

}  // namespace eng
