#pragma once
// A world of 3D colliders for casts (no dynamics): boxes, spheres and capsules, each with an owner
// token, a layer 0..31, a trigger flag and an enabled flag, queried by ray, sphere and line casts.
//
// Cast rules:
// - Directions are normalised; a zero or non-finite direction, or a negative distance, hits nothing.
//   maxDistance may be infinite.
// - A cast does not report a collider that it starts inside (a ray whose origin lies in it, a sphere
//   that already overlaps it at the start), so a unit can cast from its own body.
// - Only colliders whose layer bit is in `layerMask` are hit. Triggers are hit under
//   TriggerInteraction::Collide, skipped under Ignore, and follow `queriesHitTriggers` (true by
//   default) under UseGlobal.
// - The nearest hit wins; the *All casts return one hit per collider, nearest first.
// - Distances, points and normals are exact for the shapes (the collision library finds the
//   candidates; each is then measured against the shape itself).
// Shapes are given in world units (already scaled) at a world pose. Main thread only.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics3d/LayerMask.h"

namespace eng {

using ColliderId3D = std::uint32_t;  // 0 is never a valid id

enum class TriggerInteraction { UseGlobal, Ignore, Collide };

struct Shape3D {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                 // sphere, capsule
    float height = 2.0f;                 // capsule: end to end along its axis, caps included
    int axis = 1;                        // capsule: 0 x, 1 y, 2 z

    static Shape3D box(Vec3 halfExtents) {
        Shape3D s;
        s.kind = Kind::Box;
        s.halfExtents = halfExtents;
        return s;
    }
    static Shape3D sphere(float radius) {
        Shape3D s;
        s.kind = Kind::Sphere;
        s.radius = radius;
        return s;
    }
    static Shape3D capsule(float radius, float height, int axis = 1) {
        Shape3D s;
        s.kind = Kind::Capsule;
        s.radius = radius;
        s.height = height;
        s.axis = axis;
        return s;
    }
    bool operator==(const Shape3D&) const = default;
};

// An axis-aligned box by centre and half size.
struct Bounds3D {
    Vec3 center;
    Vec3 extents;

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    // True when the boxes overlap or touch.
    bool intersects(const Bounds3D& o) const {
        Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    bool contains(Vec3 p) const {
        Vec3 a0 = min(), a1 = max();
        return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y && p.z >= a0.z && p.z <= a1.z;
    }
};

struct RaycastHit3D {
    Vec3 point;            // where the ray (or the swept sphere) touches the collider
    Vec3 normal;           // the collider's surface normal there
    float distance = 0;    // along the direction from the origin
    ColliderId3D collider = 0;
    std::uintptr_t owner = 0;
};

class PhysicsWorld3D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    PhysicsWorld3D();
    ~PhysicsWorld3D();
    PhysicsWorld3D(const PhysicsWorld3D&) = delete;
    PhysicsWorld3D& operator=(const PhysicsWorld3D&) = delete;

    // Adds a collider; sizes must be positive and finite (0 and an error in the log otherwise).
    // Layers outside 0..31 are clamped into it.
    ColliderId3D add(const Shape3D& shape, Vec3 position, Quat rotation, std::uintptr_t owner, int layer = 0,
                     bool isTrigger = false);
    // Removing an unknown id does nothing.
    void remove(ColliderId3D id);
    bool contains(ColliderId3D id) const;

    void setPose(ColliderId3D id, Vec3 position, Quat rotation);
    bool setShape(ColliderId3D id, const Shape3D& shape);
    void setLayer(ColliderId3D id, int layer);
    void setTrigger(ColliderId3D id, bool isTrigger);
    void setEnabled(ColliderId3D id, bool enabled);  // a disabled collider is never hit

    int layer(ColliderId3D id) const;
    bool isTrigger(ColliderId3D id) const;
    std::uintptr_t owner(ColliderId3D id) const;
    std::size_t size() const;

    std::optional<RaycastHit3D> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                        std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                        TriggerInteraction triggers = TriggerInteraction::UseGlobal) const;
    std::vector<RaycastHit3D> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                         std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                         TriggerInteraction triggers = TriggerInteraction::UseGlobal) const;
    // A sphere of `radius` swept from `origin` along `direction`. `distance` is how far the sphere's
    // centre travelled before touching.
    std::optional<RaycastHit3D> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance = kInfinity,
                                           std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                           TriggerInteraction triggers = TriggerInteraction::UseGlobal) const;
    std::vector<RaycastHit3D> sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance = kInfinity,
                                            std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                            TriggerInteraction triggers = TriggerInteraction::UseGlobal) const;
    // The nearest collider on the segment from `from` to `to`.
    std::optional<RaycastHit3D> linecast(Vec3 from, Vec3 to, std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                         TriggerInteraction triggers = TriggerInteraction::UseGlobal) const;

    // The collider's world-space bounding box (empty at the origin for an unknown id).
    Bounds3D bounds(ColliderId3D id) const;
    // The point of the collider nearest `point`: `point` itself when inside (for an unknown id too).
    Vec3 closestPoint(ColliderId3D id, Vec3 point) const;

    bool queriesHitTriggers = true;

private:
    std::vector<RaycastHit3D> castAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                      std::int32_t layerMask, TriggerInteraction triggers) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
