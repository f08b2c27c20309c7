#pragma once
// ScrollRect: a scroll view. `content` (a child of `viewport`, itself usually a child of the
// scroll view; the scroll view's own rectangle when no viewport is set) moves inside the
// viewport by dragging, the mouse wheel, or the normalised positions; the viewport clips the
// drawing of (and presses on) everything below it.
//
// Normalised positions: horizontal 0 = the content's left edge at the viewport's left, 1 = its
// right edge at the viewport's right; vertical 0 = the bottom end, 1 = the top end. Content no
// larger than the viewport reads 0 (or 1 when it sits beyond the viewport's start) and cannot
// move. Movement: Unrestricted, Elastic (pulled back to the edges over `elasticity` seconds,
// stretched less the further it is dragged out) or Clamped. With `inertia` the content keeps its
// release velocity, slowed by `decelerationRate` per second. Scrolling runs on unscaled time, so it
// works while the game is paused. `onValueChanged` runs whenever the content moved.
#include <cstdint>

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace eng {

enum class MovementType : std::uint8_t { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 20;
    CallList onValueChanged;

    static void describe(TypeBuilder<ScrollRect>& t) {
        t.field("content", &ScrollRect::content)
            .field("viewport", &ScrollRect::viewport)
            .field("horizontal", &ScrollRect::horizontal)
            .field("vertical", &ScrollRect::vertical)
            .enumField("movementType", &ScrollRect::movementType,
                       {{"Unrestricted", MovementType::Unrestricted},
                        {"Elastic", MovementType::Elastic},
                        {"Clamped", MovementType::Clamped}})
            .field("elasticity", &ScrollRect::elasticity)
            .field("inertia", &ScrollRect::inertia)
            .field("decelerationRate", &ScrollRect::decelerationRate)
            .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
            .field("onValueChanged", &ScrollRect::onValueChanged);
    }

    // Normalised positions (the layout is brought up to date first).
    float horizontalNormalizedPosition();
    float verticalNormalizedPosition();
    Vec2 normalizedPosition();
    void setHorizontalNormalizedPosition(float v);
    void setVerticalNormalizedPosition(float v);
    void setNormalizedPosition(Vec2 v);
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {}; }

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;

private:
    RectTransform* viewRect() const;
    // The content's bounds and the viewport's, in the viewport's local space.
    bool bounds(Rect& view, Rect& contentBounds) const;
    Vec2 offsetFor(Vec2 delta) const;  // how far the content would be outside after moving by delta
    void setContentAnchoredPosition(Vec2 p);
    void setNormalized(int axis, float v);
    float normalized(int axis);
    void updateClip();

    Ref<RectTransform> clipped_;
    Vec2 velocity_{};
    Vec2 pointerStartLocal_{};
    Vec2 contentStartPosition_{};
    Vec2 prevPosition_{};
    bool dragging_ = false;
    bool hasPrev_ = false;
};

}  // namespace eng
