/*
 * Answers ray and swept-sphere queries over a set of boxes, spheres and capsules. Bullet's
 * collision world does the broad search and gives a rough distance per candidate; the exact
 * contact, point and normal then come from the geometry in Collider. A collider therefore lives
 * twice, as plain values and as a Bullet object whose user pointer leads back to them, and the two
 * must change together. Casts meet in castAll, which filters, collects, refines and sorts. Id 0
 * stands for no collider.
 */
#include "engine/physics3d/PhysicsWorld3D.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/base/Log.h"

namespace eng {
namespace {

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A zero, NaN or infinite quaternion becomes the default Quat; (0, 0, 0, 2) becomes (0, 0, 0, 1).
// Unit length matters because conjugate() is used as the inverse rotation below.
Quat unit(const Quat& q) {
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(n > 1e-12f) || !std::isfinite(n)) return Quat{};
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Vec3 axisVector(int axis) { return axis == 0 ? Vec3{1, 0, 0} : axis == 2 ? Vec3{0, 0, 1} : Vec3{0, 1, 0}; }

// Sizes must be above zero: normalAt divides by half extents, and closestPoint relies on a
// positive radius to avoid dividing by zero. A capsule height of 0 is allowed and acts as a
// sphere.
bool validShape(const Shape3D& s) {
    switch (s.kind) {
        case Shape3D::Kind::Box:
            return finite(s.halfExtents) && s.halfExtents.x > 0 && s.halfExtents.y > 0 && s.halfExtents.z > 0;
        case Shape3D::Kind::Sphere: return std::isfinite(s.radius) && s.radius > 0;
        case Shape3D::Kind::Capsule:
            return std::isfinite(s.radius) && s.radius > 0 && std::isfinite(s.height) && s.height >= 0 && s.axis >= 0 &&
                   s.axis <= 2;
    }
    return false;
}

// The object holds raw pointers to btShape and, as user data, to this struct. So the struct must
// keep its address while in the world, and btShape is declared before object to be destroyed after
// it.
struct Collider {
    ColliderId3D id = 0;
    Shape3D shape;
    Vec3 position;
    Quat rotation;
    std::uintptr_t owner = 0;
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;

    // Capsule: half the length of the segment between the caps' centres.
    float capsuleHalfSegment() const { return std::max(0.0f, shape.height / 2 - shape.radius); }

    // Gives back p itself for a point inside or on the surface, so the distance from p to the
    // result is the gap to the collider, 0 when touching.
    Vec3 closestPoint(Vec3 p) const {
        switch (shape.kind) {
            case Shape3D::Kind::Box: {
                Vec3 local = rotation.conjugate().rotate(p - position);
                const Vec3& h = shape.halfExtents;
                Vec3 c{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
                return c == local ? p : position + rotation.rotate(c);
            }
            case Shape3D::Kind::Sphere: {
                Vec3 d = p - position;
                float l = d.length();
                return l <= shape.radius ? p : position + d * (shape.radius / l);
            }
            case Shape3D::Kind::Capsule: {
                Vec3 a = rotation.rotate(axisVector(shape.axis));
                float h = capsuleHalfSegment();
                // t is the nearest position on the segment between the cap centres. Radius 0.5 and
                // height 2 give h = 0.5; a point at (2, 0.25, 0) from the centre of an upright
                // capsule has t = 0.25 and comes back as (0.5, 0.25, 0).
                float t = std::clamp(Vec3::dot(p - position, a), -h, h);
                Vec3 q = position + a * t;
                Vec3 d = p - q;
                float l = d.length();
                return l <= shape.radius ? p : q + d * (shape.radius / l);
            }
        }
        return p;
    }

    // Strictly inside (a point on the surface is outside).
    bool strictlyInside(Vec3 p) const {
        switch (shape.kind) {
            case Shape3D::Kind::Box: {
                Vec3 l = rotation.conjugate().rotate(p - position);
                const Vec3& h = shape.halfExtents;
                return std::fabs(l.x) < h.x && std::fabs(l.y) < h.y && std::fabs(l.z) < h.z;
            }
            case Shape3D::Kind::Sphere: return (p - position).sqrLength() < shape.radius * shape.radius;
            case Shape3D::Kind::Capsule: return distanceToCore(p) < shape.radius;
        }
        return false;
    }

    // The outward normal at a point on (or near) the surface.
    Vec3 normalAt(Vec3 p) const {
        switch (shape.kind) {
            case Shape3D::Kind::Box: {
                Vec3 l = rotation.conjugate().rotate(p - position);
                const Vec3& h = shape.halfExtents;
                // Ratios, not raw distances, pick the face: with half extents (2, 1, 1) the local
                // point (1.9, 1, 0) gives 0.95 and 1, so the normal is +y though x is larger. On
                // an edge x wins, then y.
                float rx = std::fabs(l.x) / h.x, ry = std::fabs(l.y) / h.y, rz = std::fabs(l.z) / h.z;
                Vec3 n = rx >= ry && rx >= rz ? Vec3{l.x < 0 ? -1.0f : 1.0f, 0, 0}
                         : ry >= rz           ? Vec3{0, l.y < 0 ? -1.0f : 1.0f, 0}
                                              : Vec3{0, 0, l.z < 0 ? -1.0f : 1.0f};
                return rotation.rotate(n);
            }
            case Shape3D::Kind::Sphere: return (p - position).normalized();
            case Shape3D::Kind::Capsule: {
                Vec3 a = rotation.rotate(axisVector(shape.axis));
                float h = capsuleHalfSegment();
                float t = std::clamp(Vec3::dot(p - position, a), -h, h);
                return (p - (position + a * t)).normalized();
            }
        }
        return {};
    }

    float distanceToCore(Vec3 p) const {
        Vec3 a = rotation.rotate(axisVector(shape.axis));
        float h = capsuleHalfSegment();
        float t = std::clamp(Vec3::dot(p - position, a), -h, h);
        return Vec3::distance(p, position + a * t);
    }

    Bounds3D bounds() const {
        switch (shape.kind) {
            case Shape3D::Kind::Box: {
                Vec3 ax = rotation.rotate({1, 0, 0}), ay = rotation.rotate({0, 1, 0}), az = rotation.rotate({0, 0, 1});
                const Vec3& h = shape.halfExtents;
                // Each world axis adds up what the three rotated half extents reach along it. Half
                // extents (2, 1, 1) turned 90 degrees about z give (1, 2, 1).
                Vec3 e{std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
                       std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
                       std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
                return {position, e};
            }
            case Shape3D::Kind::Sphere: return {position, {shape.radius, shape.radius, shape.radius}};
            case Shape3D::Kind::Capsule: {
                Vec3 a = rotation.rotate(axisVector(shape.axis)) * capsuleHalfSegment();
                float r = shape.radius;
                return {position, {std::fabs(a.x) + r, std::fabs(a.y) + r, std::fabs(a.z) + r}};
            }
        }
        return {position, {}};
    }
};

std::unique_ptr<btCollisionShape> makeShape(const Shape3D& s) {
    switch (s.kind) {
        case Shape3D::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(bt(s.halfExtents));
            box->setMargin(0);  // exact corners; the box keeps its size
            return box;
        }
        case Shape3D::Kind::Sphere: return std::make_unique<btSphereShape>(s.radius);
        case Shape3D::Kind::Capsule: {
            // Bullet's capsule height leaves out the caps: height 2 and radius 0.5 give 1. At a
            // height of 2 * radius or less nothing remains and a sphere is used, which matches
            // capsuleHalfSegment being 0.
            float cylinder = std::max(0.0f, s.height - 2 * s.radius);
            if (cylinder <= 0) return std::make_unique<btSphereShape>(s.radius);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
            return std::make_unique<btCapsuleShape>(s.radius, cylinder);
        }
    }
    return nullptr;
}

// Which colliders a cast may report.
struct CastFilter {
    std::uint32_t mask;
    bool hitTriggers;
    Vec3 origin;
    float startRadius;  // 0 for a ray

    bool accepts(const btBroadphaseProxy* proxy) const {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* c = obj ? static_cast<const Collider*>(obj->getUserPointer()) : nullptr;
        if (!c || !c->enabled) return false;
        // Layers are clamped to 0..31 when stored, which keeps the shift defined. Mask -5 has bit
        // 2 clear, so layer 2 is passed over.
        if (!(mask & (1u << static_cast<unsigned>(c->layer)))) return false;
        if (c->trigger && !hitTriggers) return false;
        // A cast ignores what it starts in: a ray strictly inside a collider, or a sphere that
        // overlaps one. A sphere of radius 0.5 skips a surface 0.4 away, while one exactly 0.5
        // away stays a candidate.
        if (startRadius <= 0) return !c->strictlyInside(origin);
        return Vec3::distance(c->closestPoint(origin), origin) >= startRadius;
    }
};

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
    CastFilter filter;
    AllRays(const btVector3& a, const btVector3& b, CastFilter f) : AllHitsRayResultCallback(a, b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
};

// Every collider a swept shape touches, with the sweep's own (rough) fraction.
struct AllSweeps : btCollisionWorld::ConvexResultCallback {
    CastFilter filter;
    std::vector<std::pair<const Collider*, float>> hits;
    explicit AllSweeps(CastFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    // m_closestHitFraction is not lowered here, so a near hit does not hide colliders behind it;
    // castAll needs them all.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.emplace_back(static_cast<const Collider*>(r.m_hitCollisionObject->getUserPointer()), r.m_hitFraction);
        return m_closestHitFraction;  // keep collecting
    }
};

// The exact first contact of a ray (radius 0) or a swept sphere with one collider, found by stepping
// along the cast by the exact gap to the collider: a step never passes the surface, and each lands
// closer. Starts a little before the collision library's estimate, whose margins make it approximate.
std::optional<float> firstContact(const Collider& c, Vec3 origin, Vec3 dir, float radius, float length,
                                  float estimate) {
    constexpr float kEps = 1e-5f;
    auto gap = [&](float t) {
        Vec3 p = origin + dir * t;
        return Vec3::distance(c.closestPoint(p), p) - radius;
    };
    // For a sphere of radius 1 centred 5 ahead of a ray, the estimate is 4: the walk starts at
    // 3.75, finds a gap of 0.25 and meets the surface at 4.
    float t = std::max(0.0f, estimate - 0.25f);
    // Already touching after stepping back means the start may lie past the first contact, so the
    // walk restarts from the origin.
    if (t > 0 && gap(t) <= kEps) t = 0;
    for (int i = 0; i < 200; ++i) {
        float g = gap(t);
        if (g <= kEps) return t <= length ? std::optional<float>(t) : std::nullopt;
        // dir has unit length, so moving by some distance changes the gap by at most that much;
        // this is why a step as long as the gap can't cross the surface.
        t += g;
        if (t > length + kEps) return std::nullopt;
    }
    // A grazing cast that neither meets nor leaves the surface: keep the estimate.
    return estimate <= length ? std::optional<float>(estimate) : std::nullopt;
}

}  // namespace

// Members are built top to bottom, and world takes pointers to the three before it, so that order
// must stay.
struct PhysicsWorld3D::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::unordered_map<ColliderId3D, std::unique_ptr<Collider>> colliders;
    ColliderId3D nextId = 1;

    // The map is destroyed before world, whose destructor still visits its registered objects;
    // they must be taken out while both exist.
    ~Impl() {
        for (auto& [id, c] : colliders) world.removeCollisionObject(c->object.get());
    }

    // Null for an unknown id, 0 included; setters then do nothing and getters return a fallback.
    Collider* find(ColliderId3D id) const {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : it->second.get();
    }

    // Casts search by the broadphase's stored boxes, so the box is refreshed with the transform.
    // Otherwise a moved collider would be looked for at its old place.
    void place(Collider& c) {
        btTransform t(btQuaternion(c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w), bt(c.position));
        c.object->setWorldTransform(t);
        world.updateSingleAabb(c.object.get());
    }

    // How far a cast from `origin` can usefully go: past every collider's box.
    float reach(Vec3 origin) const {
        float far = 0;
        bool any = false;
        for (const auto& [id, c] : colliders) {
            if (!c->enabled) continue;
            Bounds3D b = c->bounds();
            Vec3 lo = b.min(), hi = b.max();
            // Takes the farther side of the box on each axis, so d spans to its farthest corner. A
            // cube of half extent 0.5 centred at (5, 0, 0), seen from the origin, gives (5.5, 0.5,
            // 0.5), about 5.55 long, and a reach of about 6.55.
            Vec3 d{std::max(std::fabs(lo.x - origin.x), std::fabs(hi.x - origin.x)),
                   std::max(std::fabs(lo.y - origin.y), std::fabs(hi.y - origin.y)),
                   std::max(std::fabs(lo.z - origin.z), std::fabs(hi.z - origin.z))};
            far = std::max(far, d.length());
            any = true;
        }
        return any ? far + 1.0f : 0.0f;
    }

    bool hitTriggers(TriggerInteraction t, bool global) const {
        return t == TriggerInteraction::Collide || (t == TriggerInteraction::UseGlobal && global);
    }
};

namespace {
// A usable cast: normalised direction and a finite length, or nothing to cast.
struct Cast {
    Vec3 dir;
    float length;
};
std::optional<Cast> prepare(Vec3 origin, Vec3 direction, float maxDistance, float reach, float extra) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || maxDistance <= 0) return std::nullopt;
    float l = direction.length();
    if (!(l > 1e-12f)) return std::nullopt;
    // An infinite maxDistance is accepted and cut to the reach, because the sweep needs a finite
    // end point: for a ray with reach 6.5, infinity casts 6.5 while 3 stays 3. A sphere gets its
    // radius on top.
    float length = std::min(maxDistance, reach + extra);
    if (!(length > 0)) return std::nullopt;
    return Cast{direction / l, length};
}
}  // namespace

PhysicsWorld3D::PhysicsWorld3D() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld3D::~PhysicsWorld3D() = default;

ColliderId3D PhysicsWorld3D::add(const Shape3D& shape, Vec3 position, Quat rotation, std::uintptr_t owner, int layer,
                                 bool isTrigger) {
    if (!validShape(shape) || !finite(position)) {
        Log::error("PhysicsWorld3D: refused a collider with a bad size or position");
        return 0;
    }
    auto c = std::make_unique<Collider>();
    c->id = impl_->nextId++;
    c->shape = shape;
    c->position = position;
    c->rotation = unit(rotation);
    c->owner = owner;
    c->layer = std::clamp(layer, 0, LayerMask::kCount - 1);
    c->trigger = isTrigger;
    c->btShape = makeShape(shape);
    c->object = std::make_unique<btCollisionObject>();
    c->object->setCollisionShape(c->btShape.get());
    // The heap object keeps its address when c is moved into the map below, so this pointer stays
    // valid.
    c->object->setUserPointer(c.get());
    btTransform t(btQuaternion(c->rotation.x, c->rotation.y, c->rotation.z, c->rotation.w), bt(c->position));
    // Set before addCollisionObject, which computes the broadphase box from the current transform.
    c->object->setWorldTransform(t);
    impl_->world.addCollisionObject(c->object.get());
    ColliderId3D id = c->id;
    impl_->colliders.emplace(id, std::move(c));
    return id;
}

void PhysicsWorld3D::remove(ColliderId3D id) {
    auto it = impl_->colliders.find(id);
    if (it == impl_->colliders.end()) return;
    // Bullet holds a raw pointer, so the object leaves the world before erase frees it.
    impl_->world.removeCollisionObject(it->second->object.get());
    impl_->colliders.erase(it);
}

bool PhysicsWorld3D::contains(ColliderId3D id) const { return impl_->find(id) != nullptr; }

void PhysicsWorld3D::setPose(ColliderId3D id, Vec3 position, Quat rotation) {
    Collider* c = impl_->find(id);
    if (!c || !finite(position)) return;
    // The stored rotation is normalised, so the comparison must use the normalised one too.
    // Unchanged poses stop here, which spares still colliders a broadphase update at each sync.
    Quat r = unit(rotation);
    if (c->position == position && c->rotation == r) return;
    c->position = position;
    c->rotation = r;
    impl_->place(*c);
}

bool PhysicsWorld3D::setShape(ColliderId3D id, const Shape3D& shape) {
    Collider* c = impl_->find(id);
    if (!c) return false;
    if (!validShape(shape)) {
        Log::error("PhysicsWorld3D: refused a bad collider size");
        return false;
    }
    // The object is out of the world while its shape is swapped: assigning btShape frees the old
    // shape, which object points to until setCollisionShape. Adding it back gives it a broadphase
    // entry fit for the new shape. The id and pose are kept.
    impl_->world.removeCollisionObject(c->object.get());
    c->shape = shape;
    c->btShape = makeShape(shape);
    c->object->setCollisionShape(c->btShape.get());
    impl_->world.addCollisionObject(c->object.get());
    impl_->place(*c);
    return true;
}

// Layer, trigger and enabled are read by CastFilter at cast time, so Bullet needs no update when
// they change.
void PhysicsWorld3D::setLayer(ColliderId3D id, int layer) {
    if (Collider* c = impl_->find(id)) c->layer = std::clamp(layer, 0, LayerMask::kCount - 1);
}
void PhysicsWorld3D::setTrigger(ColliderId3D id, bool isTrigger) {
    if (Collider* c = impl_->find(id)) c->trigger = isTrigger;
}
// A disabled collider stays registered: casts and reach pass it over, but contains, size, bounds
// and closestPoint still count it.
void PhysicsWorld3D::setEnabled(ColliderId3D id, bool enabled) {
    if (Collider* c = impl_->find(id)) c->enabled = enabled;
}
int PhysicsWorld3D::layer(ColliderId3D id) const {
    const Collider* c = impl_->find(id);
    return c ? c->layer : 0;
}
bool PhysicsWorld3D::isTrigger(ColliderId3D id) const {
    const Collider* c = impl_->find(id);
    return c && c->trigger;
}
std::uintptr_t PhysicsWorld3D::owner(ColliderId3D id) const {
    const Collider* c = impl_->find(id);
    return c ? c->owner : 0;
}
std::size_t PhysicsWorld3D::size() const { return impl_->colliders.size(); }

std::vector<RaycastHit3D> PhysicsWorld3D::castAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                  std::int32_t layerMask, TriggerInteraction triggers) const {
    std::vector<RaycastHit3D> hits;
    if (!std::isfinite(radius) || radius < 0) return hits;
    auto cast = prepare(origin, direction, maxDistance, impl_->reach(origin), radius);
    if (!cast) return hits;
    const CastFilter filter{static_cast<std::uint32_t>(layerMask), impl_->hitTriggers(triggers, queriesHitTriggers),
                            origin, radius};
    std::vector<std::pair<const Collider*, float>> candidates;
    const btVector3 from = bt(origin), to = bt(origin + cast->dir * cast->length);
    if (radius == 0) {
        AllRays cb(from, to, filter);
        impl_->world.rayTest(from, to, cb);
        for (int i = 0; i < cb.m_collisionObjects.size(); ++i)
            candidates.emplace_back(static_cast<const Collider*>(cb.m_collisionObjects[i]->getUserPointer()),
                                    cb.m_hitFractions[i]);
    } else {
        btSphereShape ball(radius);
        AllSweeps cb(filter);
        impl_->world.convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), from),
                                     btTransform(btQuaternion::getIdentity(), to), cb, 0);
        candidates = std::move(cb.hits);
    }
    for (auto [c, fraction] : candidates) {
        // Fraction 0.4 of a length of 10 gives an estimate of 4. A candidate that the exact walk
        // doesn't meet within the length is dropped.
        auto t = firstContact(*c, origin, cast->dir, radius, cast->length, fraction * cast->length);
        if (!t) continue;
        RaycastHit3D hit;
        hit.distance = *t;
        Vec3 centre = origin + cast->dir * *t;
        hit.point = radius == 0 ? centre : c->closestPoint(centre);
        // A ball of radius 0.5 coming down on a floor at y = 0 stops with its centre at 0.5, so
        // the normal is (0, 1, 0). When centre and point coincide there is no direction between
        // them, and the shape's own normal is used.
        hit.normal = radius == 0 || hit.point == centre ? c->normalAt(hit.point) : (centre - hit.point).normalized();
        hit.collider = c->id;
        hit.owner = c->owner;
        hits.push_back(hit);
    }
    // Ties go to the lower id, so the order doesn't depend on how Bullet walked its tree.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit3D& a, const RaycastHit3D& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    return hits;
}

std::optional<RaycastHit3D> PhysicsWorld3D::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                    std::int32_t layerMask, TriggerInteraction triggers) const {
    auto hits = castAll(origin, 0, direction, maxDistance, layerMask, triggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit3D> PhysicsWorld3D::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                     std::int32_t layerMask, TriggerInteraction triggers) const {
    return castAll(origin, 0, direction, maxDistance, layerMask, triggers);
}

// Radius 0 behaves as a ray. The hit's distance is how far the centre travels, not the distance to
// the contact point.
std::optional<RaycastHit3D> PhysicsWorld3D::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                       std::int32_t layerMask, TriggerInteraction triggers) const {
    auto hits = castAll(origin, radius, direction, maxDistance, layerMask, triggers);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit3D> PhysicsWorld3D::sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                        std::int32_t layerMask, TriggerInteraction triggers) const {
    return castAll(origin, radius, direction, maxDistance, layerMask, triggers);
}

std::optional<RaycastHit3D> PhysicsWorld3D::linecast(Vec3 from, Vec3 to, std::int32_t layerMask,
                                                     TriggerInteraction triggers) const {
    // Equal end points give length 0, which prepare turns away, so there is no hit.
    Vec3 d = to - from;
    return raycast(from, d, d.length(), layerMask, triggers);
}

Bounds3D PhysicsWorld3D::bounds(ColliderId3D id) const {
    const Collider* c = impl_->find(id);
    return c ? c->bounds() : Bounds3D{};
}

// A point inside also comes back unchanged, so the result alone doesn't tell an unknown id from
// containment.
Vec3 PhysicsWorld3D::closestPoint(ColliderId3D id, Vec3 point) const {
    const Collider* c = impl_->find(id);
    return c ? c->closestPoint(point) : point;
}

}  // namespace eng
