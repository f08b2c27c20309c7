/*
 * Keeps the list of enabled cameras and converts points between world, screen and viewport space.
 * One scale drives the world conversions: pixel height divided by twice the half height, so the
 * width only shifts the centre. view() packs the same figures into a CameraView, whose toDevice
 * flips y for a top-left origin.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/render/Screen.h"

namespace eng {
namespace {

// Holds plain pointers it does not own, so a camera has to take itself out before it dies.
std::vector<Camera*>& registry() {
    static std::vector<Camera*> cams;
    return cams;
}

void unregister(Camera* c) {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), c), r.end());
}

}  // namespace

Vec2 CameraView::toDevice(const Vec3& world) const {
    Vec3 local = inverseRotation.rotate(world - position);
    // Minus on y because device y grows downwards: at 72 pixels per unit and height 720, a point
    // one unit above the camera lands at 360 - 72 = 288.
    return {local.x * pixelsPerUnit + width * 0.5f, height * 0.5f - local.y * pixelsPerUnit};
}

Camera::~Camera() { unregister(this); }

void Camera::onEnable() {
    // Removing first keeps the entry unique; enabling again moves the camera to the end.
    unregister(this);
    registry().push_back(this);
}

void Camera::onDisable() { unregister(this); }

const std::vector<Camera*>& Camera::allCameras() { return registry(); }

Camera* Camera::main() {
    for (Camera* c : registry())
        if (c->gameObject().activeInHierarchy() && c->compareTag("MainCamera")) return c;
    return nullptr;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
// Zero, negative and NaN sizes become 1e-6, so the scale never divides by zero.
float Camera::halfHeight() const { return orthographicSize > 1e-6f ? orthographicSize : 1e-6f; }

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Transform& t = transform();
    Vec3 local = t.rotation().conjugate().rotate(world - t.position());
    float h = static_cast<float>(pixelHeight());
    float s = h / (2 * halfHeight());
    return {local.x * s + pixelWidth() * 0.5f, local.y * s + h * 0.5f, local.z};
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    const Transform& t = transform();
    float h = static_cast<float>(pixelHeight());
    float s = h / (2 * halfHeight());
    Vec3 local{(screen.x - pixelWidth() * 0.5f) / s, (screen.y - h * 0.5f) / s, screen.z};
    return t.position() + t.rotation().rotate(local);
}

Vec3 Camera::screenToViewportPoint(const Vec3& p) const {
    return {p.x / pixelWidth(), p.y / pixelHeight(), p.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& p) const {
    return {p.x * pixelWidth(), p.y * pixelHeight(), p.z};
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const { return screenToViewportPoint(worldToScreenPoint(world)); }
Vec3 Camera::viewportToWorldPoint(const Vec3& v) const { return screenToWorldPoint(viewportToScreenPoint(v)); }

CameraView Camera::view() const {
    CameraView v;
    const Transform& t = transform();
    Quat rot = t.rotation();
    v.position = t.position();
    v.inverseRotation = rot.conjugate();
    // Turning the x axis and reading its direction gives the rotation about z in -180..180
    // degrees: a quarter turn takes (1, 0) to (0, 1), hence 90.
    Vec3 right = rot.rotate(Vec3::right());
    v.angle = std::atan2(right.y, right.x) * kRad2Deg;
    v.width = static_cast<float>(pixelWidth());
    v.height = static_cast<float>(pixelHeight());
    v.pixelsPerUnit = v.height / (2 * halfHeight());
    v.cullingMask = cullingMask;
    return v;
}

}  // namespace eng
