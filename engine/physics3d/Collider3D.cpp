/*
 * Turns a component's fields and its object's transform into one shape in the shared physics
 * world. syncToWorld is the centre: it asks the subclass for a shape at the current scale, then
 * adds, updates or withdraws the collider, with id_ telling which applies (0 means not in the
 * world). Enabling registers with Physics as well, so later casts can find the component and sync
 * it again; disabling and destroying undo both steps.
 */
#include "engine/physics3d/Collider3D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics3d/Physics.h"

namespace eng {
namespace {
Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Checked before the world sees the shape, because PhysicsWorld3D logs an error for a bad size and
// a sync runs before each Physics cast. NaN fails too, as it is not finite.
bool usable(const Shape3D& s) {
    auto ok = [](float v) { return std::isfinite(v) && v > 0; };
    switch (s.kind) {
        case Shape3D::Kind::Box: return ok(s.halfExtents.x) && ok(s.halfExtents.y) && ok(s.halfExtents.z);
        case Shape3D::Kind::Sphere: return ok(s.radius);
        case Shape3D::Kind::Capsule: return ok(s.radius) && std::isfinite(s.height) && s.height >= 0;
    }
    return false;
}
}  // namespace

void Collider3D::describe(TypeBuilder<Collider3D>& t) {
    t.field("isTrigger", &Collider3D::isTrigger).field("center", &Collider3D::center);
}

void Collider3D::onEnable() {
    Physics::join(*this);
    syncToWorld();
}
void Collider3D::onDisable() {
    leaveWorld();
    Physics::part(*this);
}
// May follow onDisable: leaveWorld then finds id_ at 0 and part finds no entry, so the repeat does
// nothing.
void Collider3D::onDestroy() {
    leaveWorld();
    Physics::part(*this);
}

void Collider3D::leaveWorld() {
    if (!id_) return;
    Physics::leave(id_);
    id_ = 0;
}

void Collider3D::syncToWorld() {
    if (!isActiveAndEnabled()) {
        leaveWorld();
        return;
    }
    const Transform& t = transform();
    Shape3D shape = worldShape(absolute(t.lossyScale()));
    if (!usable(shape)) {
        leaveWorld();
        return;
    }
    const Vec3 position = t.transformPoint(center);
    const Quat rotation = t.rotation();
    PhysicsWorld3D& world = Physics::world();
    if (id_ && !world.contains(id_)) id_ = 0;  // the world was emptied
    if (!id_) {
        id_ = world.add(shape, position, rotation, reinterpret_cast<std::uintptr_t>(this), gameObject().layer(),
                        isTrigger);
        // add returns 0 for a non-finite position; id_ then stays 0 and the next sync tries again.
        if (id_) {
            shape_ = shape;
            Physics::enter(id_, *this);
        }
        return;
    }
    // setShape takes the object out of the collision world and back in, so it runs just when the
    // shape differs. After a refusal shape_ keeps the old value and the next sync retries.
    if (!(shape == shape_) && world.setShape(id_, shape)) shape_ = shape;
    world.setPose(id_, position, rotation);
    world.setLayer(id_, gameObject().layer());
    world.setTrigger(id_, isTrigger);
}

Bounds3D Collider3D::bounds() {
    syncToWorld();
    return id_ ? Physics::world().bounds(id_) : Bounds3D{};
}

Vec3 Collider3D::closestPoint(Vec3 point) {
    syncToWorld();
    return id_ ? Physics::world().closestPoint(id_, point) : point;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.base<Collider3D>();
    t.field("size", &BoxCollider::size);
}

Shape3D BoxCollider::worldShape(Vec3 scale) const {
    // Size (2, -4, 1) at scale (1, 0.5, 3) becomes (2, 2, 3), so half extents (1, 1, 1.5).
    return Shape3D::box(absolute(Vec3::scale(size, scale)) * 0.5f);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.base<Collider3D>();
    t.field("radius", &SphereCollider::radius);
}

Shape3D SphereCollider::worldShape(Vec3 scale) const {
    return Shape3D::sphere(std::fabs(radius) * std::max({scale.x, scale.y, scale.z}));
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider3D>();
    t.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

Shape3D CapsuleCollider::worldShape(Vec3 scale) const {
    // With direction 1, radius 0.5, height 2 and scale (2, 3, 1), along is 3 and across is 2:
    // radius 1, height 6. The clamp turns direction 7 into 2, as the world refuses axes outside
    // 0..2.
    const int axis = std::clamp(direction, 0, 2);
    const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
    const float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z)
                                                                             : std::max(scale.x, scale.y);
    return Shape3D::capsule(std::fabs(radius) * across, std::fabs(height) * along, axis);
}

void registerPhysics3DComponents() {
    registerComponent<BoxCollider>("BoxCollider");
    registerComponent<SphereCollider>("SphereCollider");
    registerComponent<CapsuleCollider>("CapsuleCollider");
}

}  // namespace eng
