/*
 * Converts points between the screen and an element's own space through its Transform, taking a
 * screen point's x and y directly as world x and y. The containment test builds on the
 * screen-to-local conversion, so the element's rotation and scale count; a camera matters only for
 * world points.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace eng {

bool RectTransformUtility::screenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screen, Vec2& local) {
    const Transform& t = rt.transform();
    Vec3 s = t.lossyScale();
    // A scale this close to zero cannot be inverted; `local` is left untouched and the containment
    // test answers false.
    if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
    rt.anchoredPosition();  // keeps the element's bookkeeping in step with a direct move
    local = Vec2(t.inverseTransformPoint({screen.x, screen.y, t.position().z}));
    return true;
}

bool RectTransformUtility::rectangleContainsScreenPoint(const RectTransform& rt, Vec2 screen) {
    Vec2 local;
    if (!screenPointToLocalPointInRectangle(rt, screen, local)) return false;
    Rect r = rt.rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vec2 RectTransformUtility::localPointToScreenPoint(const RectTransform& rt, Vec2 local) {
    return Vec2(rt.transform().transformPoint({local.x, local.y, 0}));
}

Vec2 RectTransformUtility::worldToScreenPoint(const Camera* camera, const Vec3& world) {
    if (!camera) camera = Camera::main();
    if (!camera) return Vec2(world);
    return Vec2(camera->worldToScreenPoint(world));
}

bool RectTransformUtility::screenPointToWorldPointInRectangle(const RectTransform& rt, Vec2 screen, Vec3& world) {
    world = {screen.x, screen.y, rt.transform().position().z};
    return true;
}

}  // namespace eng
