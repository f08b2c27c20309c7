#pragma once
// 3D collider components: they place a shape in Physics::world() at their object's world transform
// while they are enabled on an active object. Moves, size and field changes reach the world at the
// next cast (every Physics cast syncs first) or at Physics::syncTransforms().
//
// The world shape follows the transform's world scale: a box's size times the absolute scale on each
// axis, a sphere's radius times the largest absolute scale, a capsule's radius times the larger of
// its two cross scales and its height times the scale along its axis. A zero size puts nothing in
// the world. `center` is in the object's local space. The collider's layer is its object's layer.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/physics3d/PhysicsWorld3D.h"

namespace eng {

class Collider3D : public Component {
public:
    bool isTrigger = false;
    Vec3 center;

    // The world's id for this collider (0 while it is not in the world).
    ColliderId3D colliderId() const { return id_; }
    // World-space bounding box and closest point (synced first); an empty box and the point
    // itself while the collider is not in the world.
    Bounds3D bounds();
    Vec3 closestPoint(Vec3 point);

    // Pushes the current transform and fields to the world.
    void syncToWorld();

    static void describe(TypeBuilder<Collider3D>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // The shape in world units for the given absolute world scale.
    virtual Shape3D worldShape(Vec3 scale) const = 0;

private:
    void leaveWorld();
    ColliderId3D id_ = 0;
    Shape3D shape_;  // the shape last given to the world
};

class BoxCollider : public Collider3D {
public:
    Vec3 size{1, 1, 1};
    static void describe(TypeBuilder<BoxCollider>& t);

protected:
    Shape3D worldShape(Vec3 scale) const override;
};

class SphereCollider : public Collider3D {
public:
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);

protected:
    Shape3D worldShape(Vec3 scale) const override;
};

class CapsuleCollider : public Collider3D {
public:
    float radius = 0.5f;
    float height = 2.0f;
    std::int32_t direction = 1;  // 0 x, 1 y, 2 z
    static void describe(TypeBuilder<CapsuleCollider>& t);

protected:
    Shape3D worldShape(Vec3 scale) const override;
};

// Registers BoxCollider, SphereCollider and CapsuleCollider under those names for scenes.
void registerPhysics3DComponents();

}  // namespace eng
