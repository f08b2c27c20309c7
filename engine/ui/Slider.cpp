/*
 * Maps a value in a range to a fraction from 0 to 1 and shows it through the anchors of the fill
 * and handle. Pointer input runs the other way: screen point, fraction along the sliding area,
 * value. Changes pass through `set`, which limits the value, updates the visuals and then
 * notifies.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UiInternal.h"

namespace eng {

float Slider::clampValue(float v) const {
    // Ordering the limits first lets a range run backwards, with the minimum above the maximum.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = math::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::awake() {
    Selectable::awake();
    // Replaced before limiting, since NaN has no place in the range.
    if (std::isnan(value_)) value_ = minValue_;
    value_ = clampValue(value_);
    updateVisuals();
}

void Slider::setMinValue(float v) {
    if (std::isnan(v)) return;
    minValue_ = v;
    set(value_, true);
    // `set` returns early when the value is unchanged, yet its fraction may differ: 5 in 0..10 is
    // 0.5, but 0.25 once the maximum is 20.
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    if (std::isnan(v)) return;
    maxValue_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    set(value_, true);
    updateVisuals();
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) return;
    float next = clampValue(v);
    if (next == value_) return;
    value_ = next;
    updateVisuals();
    // Invoked last, so listeners see the new value and visuals.
    if (notify) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue_ == minValue_) return 0;
    return math::clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) return;
    setValue(minValue_ + (maxValue_ - minValue_) * math::clamp01(t));
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = (direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom) ? 1 : 0;
    auto set = [&](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.get()) {
        Vec2 amin = fill->anchorMin(), amax = fill->anchorMax();
        // Only the anchors on the sliding axis change. At t = 0.3 a reversed fill spans 0.7 to 1
        // with the handle at 0.7; otherwise the fill spans 0 to 0.3.
        if (reverse) {
            set(amin, 1 - t);
            set(amax, 1);
        } else {
            set(amin, 0);
            set(amax, t);
        }
        fill->setAnchors(amin, amax);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 amin = handle->anchorMin(), amax = handle->anchorMax();
        float a = reverse ? 1 - t : t;
        set(amin, a);
        set(amax, a);
        handle->setAnchors(amin, amax);
    }
}

void Slider::setFromPointer(Vec2 screen) {
    // Along the area the fill (or handle) moves in, else the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
    if (!area)
        if (RectTransform* h = handleRect.get()) area = h->parentRect();
    if (!area) area = detail::rectOf(gameObject());
    if (!area) return;
    Vec2 local;
    if (!RectTransformUtility::screenPointToLocalPointInRectangle(*area, screen, local)) return;
    Rect r = area->rect();
    int axis = (direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom) ? 1 : 0;
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // `r.x` and `r.y` are the area's lower edges measured from its pivot. With width 200 and a
    // centred pivot, local x 50 gives (50 + 100) / 200 = 0.75, or 0.25 for RightToLeft.
    float t = axis == 0 ? (local.x - r.x) / size : (local.y - r.y) / size;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isUsable()) return;
    setFromPointer(e.position);
}

void Slider::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::onDrag(PointerEventData& e) {
    // Checked on every drag event, so a slider disabled while held stops following the pointer.
    if (!isUsable()) return;
    setFromPointer(e.position);
}

}  // namespace eng
