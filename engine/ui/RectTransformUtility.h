#pragma once
// Conversions between screen points and UI rectangles. Screen points are pixels with the origin at
// the bottom-left corner (Input's convention). UI elements live in screen space, so no camera is
// needed for them; a camera converts world points to screen points first.
#include "engine/core/Core.h"

namespace eng {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // The screen point in the element's local space (origin at its pivot, canvas units). False
    // when the element cannot map points (zero scale).
    static bool screenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screen, Vec2& local);
    // Is the screen point inside the element's rectangle?
    static bool rectangleContainsScreenPoint(const RectTransform& rt, Vec2 screen);
    // A local point of the element to screen pixels.
    static Vec2 localPointToScreenPoint(const RectTransform& rt, Vec2 local);
    // A world point seen by `camera` (the main camera when null) to screen pixels; without any
    // camera the point's x and y are taken as pixels.
    static Vec2 worldToScreenPoint(const Camera* camera, const Vec3& world);
    // Sets `world` to where a screen point lands in the plane of the element (for a screen-space
    // canvas, the point itself at the element's depth).
    static bool screenPointToWorldPointInRectangle(const RectTransform& rt, Vec2 screen, Vec3& world);
};

}  // namespace eng
