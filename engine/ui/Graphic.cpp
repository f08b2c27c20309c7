/*
 * Finds a graphic's rectangle and tests screen points against it.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/ui/UiInternal.h"

namespace eng {

RectTransform* Graphic::rectTransform() const { return detail::rectOf(gameObject()); }

bool Graphic::raycast(Vec2 screen) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    Vec3 s = transform().lossyScale();
    // A scale this close to zero has no usable inverse to map the point with, so it counts as a
    // miss.
    if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
    Vec2 local(transform().inverseTransformPoint({screen.x, screen.y, transform().position().z}));
    Rect r = rt->rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace eng
