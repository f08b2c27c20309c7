#pragma once
// Slider: a value between minValue and maxValue (whole numbers optional), shown by `fillRect`
// (its anchors stretch from the start to the value) and `handleRect` (anchored at the value),
// set by pressing or dragging along the slider. Every change calls `onValueChanged` with the new
// value.
#include <cstdint>

#include "engine/ui/Selectable.h"

namespace eng {

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    CallList1<float> onValueChanged;

    static void describe(TypeBuilder<Slider>& t) {
        t.base<Selectable>();
        t.field("fillRect", &Slider::fillRect)
            .field("handleRect", &Slider::handleRect)
            .enumField("direction", &Slider::direction,
                       {{"LeftToRight", SliderDirection::LeftToRight},
                        {"RightToLeft", SliderDirection::RightToLeft},
                        {"BottomToTop", SliderDirection::BottomToTop},
                        {"TopToBottom", SliderDirection::TopToBottom}})
            .field("minValue", &Slider::minValue_)
            .field("maxValue", &Slider::maxValue_)
            .field("wholeNumbers", &Slider::wholeNumbers_)
            .field("value", &Slider::value_)
            .field("onValueChanged", &Slider::onValueChanged);
    }

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    // The value, kept within the range (rounded when wholeNumbers); NaN is refused.
    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0..1 along the range.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void awake() override;
    void onPointerDown(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void setFromPointer(Vec2 screen);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace eng
