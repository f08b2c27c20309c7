#pragma once
// The rectangle of a UI element, relative to its parent's rectangle.
//
// Every GameObject has the core's Transform; a UI element also carries a RectTransform component
// that holds the rectangle data and drives the object's Transform: the element's pivot sits at
// the Transform's local position, so `transform().position()` of an element under a screen-space
// canvas is its pivot in screen pixels (origin bottom-left) and `setPosition(screenPoint)` moves
// it there. Rotation and scale stay the Transform's.
//
//   size of the rect    = parent size × (anchorMax − anchorMin) + sizeDelta
//   pivot position      = anchor reference point + anchoredPosition, where the anchor reference
//                         point is the anchors' rectangle (in the parent) interpolated by `pivot`
//   rect()              = the rectangle in the element's own space: its origin is the pivot
//
// Which one wins, anchoredPosition or the Transform? Setting any RectTransform value places the
// Transform at once. Moving the Transform directly (setPosition, translate, an animation) is picked
// up too: `anchoredPosition()` notices the move and reports the new offset. When the parent's
// rectangle changes (screen resize, a layout group), the UI pass keeps each child's
// anchoredPosition and moves its Transform. When the component wakes, the `anchoredPosition` of
// the scene data is used if the Transform's local x and y are both 0 (scene data gives positions
// through the RectTransform); otherwise the Transform's placement is kept and anchoredPosition is
// derived from it (instantiate at a position, code that placed the object before adding this).
//
// A root object with a Canvas is sized and placed by the canvas (see Canvas.h). An element whose
// parent has no RectTransform behaves as if the parent were a zero-size rectangle at its origin.
#include <array>
#include <cstdint>

#include "engine/core/Core.h"

namespace eng {

class Canvas;

enum class RectAxis : std::uint8_t { Horizontal = 0, Vertical = 1 };
enum class RectEdge : std::uint8_t { Left, Right, Top, Bottom };

class RectTransform : public Component {
public:
    static void describe(TypeBuilder<RectTransform>& t) {
        t.field("anchorMin", &RectTransform::anchorMin_)
            .field("anchorMax", &RectTransform::anchorMax_)
            .field("pivot", &RectTransform::pivot_)
            .field("sizeDelta", &RectTransform::sizeDelta_)
            .field("anchoredPosition", &RectTransform::anchoredPosition_);
    }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);  // keeps the anchored position: the rectangle moves around the pivot
    void setSizeDelta(Vec2 v);
    void setAnchoredPosition(Vec2 v);

    // Corner offsets from the anchors: lower-left and upper-right corners of the rect relative to
    // the anchor corners. Setting one keeps the other corner where it is.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // Sets the size along one axis, whatever the anchors (sizeDelta adjusted to match).
    void setSizeWithCurrentAnchors(RectAxis axis, float size);
    // Anchors the element to one edge of its parent at `inset` from it, with `size` along that axis.
    void setInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // The rectangle in the element's own space (origin at the pivot), in canvas units.
    Rect rect() const;
    // The four corners in world space (for a screen-space canvas: screen pixels, origin
    // bottom-left), in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> worldCorners() const;
    // The axis-aligned bounds of the world corners (screen pixels under a screen-space canvas).
    Rect screenRect() const;
    // The rectangle in its root canvas's space: canvas units, origin at the canvas's bottom-left.
    Rect canvasRect() const;

    RectTransform* parentRect() const;  // the parent's RectTransform, or null
    Canvas* rootCanvas() const;         // the top-most enabled canvas above (or on) this element

    void awake() override;

    // UI-pass use: places the Transform from the anchored position and the parent's current
    // rectangle (after absorbing a direct Transform move); `parentRect` is that rectangle.
    void applyWithParent(const Rect& parentRect);
    // Visible clipping for children (RectMask2D, a ScrollRect's viewport).
    bool clipsChildren() const { return clipRequests_ > 0; }
    void addClipRequest() { ++clipRequests_; }
    void removeClipRequest() {
        if (clipRequests_ > 0) --clipRequests_;
    }

    // While a UI pass runs (layout, drawing, a raycast sweep) nothing reparents elements or
    // changes the screen, so rect() is remembered per element until any RectTransform changes.
    class PassScope {
    public:
        PassScope() {
            ++passes_;
            ++stamp_;
        }
        ~PassScope() { --passes_; }
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;
    };
    static void invalidateRects() { ++stamp_; }

private:
    Rect rectNow() const;
    Rect rectWithParentSize(Vec2 parentSize) const;
    Rect parentRectNow() const;
    Vec2 anchorReference(const Rect& parentRect) const;
    void ensureInit() const;
    void place();  // places the Transform with the parent rectangle of this moment

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchoredPosition_{};

    // The anchor reference point and the local x/y this component wrote last: a local position
    // that differs from `written_` was moved by someone else.
    mutable Vec2 anchorRef_{};
    mutable Vec2 written_{};
    mutable bool initialized_ = false;
    int clipRequests_ = 0;
    mutable Rect cachedRect_{};
    mutable std::uint64_t cachedStamp_ = 0;
    static inline std::uint64_t stamp_ = 1;
    static inline int passes_ = 0;
};

// A new active object with a RectTransform, under `parent` (keeping its local placement).
GameObject& createUiObject(std::string name, Transform* parent = nullptr);

}  // namespace eng
