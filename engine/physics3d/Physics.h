#pragma once
// The scene's 3D casts: a process-wide PhysicsWorld3D filled by the collider components, and casts
// that report the hit collider (and so its GameObject). Every cast first syncs the colliders' moves
// (see Collider3D.h). Main thread only. Engine::reset empties the world.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics3d/LayerMask.h"
#include "engine/physics3d/PhysicsWorld3D.h"

namespace eng {

class Collider3D;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Ref<Collider3D> collider;  // empty for a collider added to world() by hand

    // The hit collider's object and transform; null once it has been destroyed.
    GameObject* gameObject() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr float kInfinity = PhysicsWorld3D::kInfinity;

    static PhysicsWorld3D& world();

    // Whether casts with TriggerInteraction::UseGlobal hit triggers (true by default).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);

    static std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                             std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                             TriggerInteraction triggers = TriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                              std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                              TriggerInteraction triggers = TriggerInteraction::UseGlobal);
    static std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                float maxDistance = kInfinity,
                                                std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                                TriggerInteraction triggers = TriggerInteraction::UseGlobal);
    static std::optional<RaycastHit> linecast(Vec3 from, Vec3 to,
                                              std::int32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                              TriggerInteraction triggers = TriggerInteraction::UseGlobal);

    // Pushes every collider's transform and fields to the world, and drops colliders whose
    // component is gone.
    static void syncTransforms();

private:
    friend class Collider3D;
    static void join(Collider3D& collider);
    static void part(Collider3D& collider);
    static void enter(ColliderId3D id, Collider3D& collider);
    static void leave(ColliderId3D id);
};

}  // namespace eng
