#pragma once
// An orthographic camera at its transform's position looking along +z (from z = -10 towards the
// scene at z = 0, say): world x to the right and y up on screen; a rotation of the transform about
// z turns the view.
//
// `orthographicSize` is half the view's height in world units; the width follows the screen's
// aspect. Screen points are pixels with the origin at the bottom-left corner of the screen; their
// z is the distance in front of the camera (world z minus the camera's z). The viewport is the
// whole screen.
//
// Cameras draw in order of `depth`, lowest first; a camera with clearFlags SolidColor first fills
// the screen with its backgroundColor. `cullingMask` selects the object layers it draws.
// `Camera::main()` is the first enabled camera (in the order they were enabled) whose object is
// active and tagged "MainCamera".
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

namespace eng {

enum class CameraClearFlags : std::uint8_t { SolidColor, Depth, Nothing };

// What a camera shows, resolved once per frame for its renderers.
struct CameraView {
    Vec3 position;
    Quat inverseRotation;
    float angle = 0;             // the camera's rotation about z, degrees
    float pixelsPerUnit = 72;    // screen pixels per world unit
    float width = 1280, height = 720;
    std::int32_t cullingMask = -1;

    // World point -> pixels with the origin at the top-left corner (the device's convention).
    Vec2 toDevice(const Vec3& world) const;
};

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = -1;
    std::int32_t cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    static void describe(TypeBuilder<Camera>& t) {
        t.field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("depth", &Camera::depth)
            .field("cullingMask", &Camera::cullingMask)
            .enumField("clearFlags", &Camera::clearFlags,
                       {{"SolidColor", CameraClearFlags::SolidColor},
                        {"Depth", CameraClearFlags::Depth},
                        {"Nothing", CameraClearFlags::Nothing}})
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane);
    }

    ~Camera() override;
    static Camera* main();
    static const std::vector<Camera*>& allCameras();  // enabled cameras, in the order enabled

    float aspect() const;  // screen width / height
    int pixelWidth() const;
    int pixelHeight() const;

    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    // Viewport points: 0..1 across the screen, origin at the bottom left.
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 viewportToWorldPoint(const Vec3& viewport) const;
    Vec3 screenToViewportPoint(const Vec3& screen) const;
    Vec3 viewportToScreenPoint(const Vec3& viewport) const;

    CameraView view() const;

    void onEnable() override;
    void onDisable() override;

private:
    float halfHeight() const;
};

}  // namespace eng
