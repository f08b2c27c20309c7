#include "engine/physics2d/World2D.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace eng::detail {
namespace {

constexpr float kKeyTolerance = 1e-5f;
constexpr float kMaxCoordinate = 1e9f;  // farther than this Box2D's float geometry breaks down

bool finite(float v) { return std::isfinite(v); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(const Affine2& m) {
    return finite(m.a) && finite(m.b) && finite(m.c) && finite(m.d) && finite(m.tx) && finite(m.ty);
}
// NaN and infinity fail these comparisons too, so a placeable point is also finite.
bool placeable(Vec2 p) { return std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate; }

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// Builds the 2D map from the images of the x and y axes, scaled first and then rotated; z is
// dropped. It fits a transform without a parent, whose local values are its world values.
Affine2 affineOfRoot(const Vec3& p, const Quat& q, const Vec3& s) {
    Vec3 c0 = q.rotate(Vec3{s.x, 0, 0});
    Vec3 c1 = q.rotate(Vec3{0, s.y, 0});
    return {c0.x, c1.x, c0.y, c1.y, p.x, p.y};
}

// The same map for a transform with a parent, where scale and rotation of all ancestors have to be
// included.
Affine2 affineOf(const Transform& t) {
    Vec3 c0 = t.transformVector(Vec3{1, 0, 0});
    Vec3 c1 = t.transformVector(Vec3{0, 1, 0});
    Vec3 p = t.position();
    return {c0.x, c1.x, c0.y, c1.y, p.x, p.y};
}

// Brings an angle into (-pi, pi]. remainder can return exactly -pi, which is moved to pi so that
// one direction has one value: 3pi/2 becomes -pi/2, and -pi becomes pi.
float wrapAngle(float a) {
    a = std::remainder(a, 2 * kPi);
    return a <= -kPi ? a + 2 * kPi : a;
}

// The body's pose for a transform: its position and the direction of its x axis, turned half a
// turn when the transform mirrors (so a flipped object keeps the angle it had unflipped). The
// rest (scale, mirroring) goes into the fixtures' shapes. Turning the transform by d turns this
// angle by d, so turning a body never rebuilds its fixtures.
Pose2 rigidOf(const Affine2& m) {
    Pose2 pose;
    pose.p = {m.tx, m.ty};
    if (m.a * m.a + m.c * m.c > 1e-20f)
        pose.angle = std::atan2(m.c, m.a);
    else
        pose.angle = std::atan2(-m.b, m.d);  // x axis scaled to nothing: take the y axis' turn
    // A negative determinant means the transform mirrors. With scale (-1, 1) the x axis points
    // left and atan2 gives pi; adding pi makes 2pi, which wraps to 0, so the body keeps its
    // unflipped angle.
    if (m.a * m.d - m.b * m.c < 0) pose.angle += kPi;
    pose.angle = wrapAngle(pose.angle);
    return pose;
}

// The map from collider-object space into the body's (rigid) space.
Affine2 relativeTo(const Pose2& body, const Affine2& m) {
    // Undoes the body's pose: subtract its position, then turn by minus its angle. For a body at
    // (10, 0) turned 90 degrees, a collider at (10, 2) has the offset (0, 2) and lands at (2, 0)
    // in body space.
    float cs = std::cos(body.angle), sn = std::sin(body.angle);
    auto rot = [&](float x, float y) { return Vec2{cs * x + sn * y, -sn * x + cs * y}; };
    Vec2 c0 = rot(m.a, m.c), c1 = rot(m.b, m.d), t = rot(m.tx - body.p.x, m.ty - body.p.y);
    return {c0.x, c1.x, c0.y, c1.y, t.x, t.y};
}

// The tolerance grows with the values: 1e-5 near zero, about 3e-5 when both are near 1. It absorbs
// the rounding that relativeTo adds when a body and its children move together.
bool nearly(float x, float y) { return std::fabs(x - y) <= kKeyTolerance * (1.0f + std::fabs(x) + std::fabs(y)); }
bool nearlySame(const Affine2& p, const Affine2& q) {
    return nearly(p.a, q.a) && nearly(p.b, q.b) && nearly(p.c, q.c) && nearly(p.d, q.d) && nearly(p.tx, q.tx) &&
           nearly(p.ty, q.ty);
}

bool sameShape(const Collider2DShape& p, const Collider2DShape& q) {
    return p.kind == q.kind && p.centre == q.centre && p.size == q.size && p.radius == q.radius;
}

// Compares the fields the fixture was built from with the collider's present ones. The comparison
// is exact, so even a tiny edit leads to a rebuild, and a state that was never built counts as
// different.
bool sameInputs(const Collider2DState& s) {
    const Collider2D& c = *s.owner;
    return s.built && s.trigger == c.isTrigger && s.friction == c.friction && s.bounciness == c.bounciness &&
           sameShape(s.shape, c.localShape());
}

// Box2D asserts on a rotational inertia that is not positive about the centre of mass; keep it so
// after Box2D's own float arithmetic.
void setMassSafely(b2Body* body, b2MassData md) {
    // Box2D takes the inertia about the body's origin, so the share of the offset centre, mass
    // times distance squared, is removed before the comparison with a small floor that scales with
    // mass.
    float arm = md.mass * b2Dot(md.center, md.center);
    float centred = md.I - arm;
    float floor = md.mass * 1e-6f + 1e-9f;
    if (!(centred > floor)) md.I = arm + floor;
    // Adding the floor can vanish in rounding. With mass 10 and the centre 10 m out, the offset
    // share is 1000 and a floor near 1e-5 is lost in a float; the factor 1.0001 then lifts the
    // inertia to about 1000.1. The loop gives up after eight tries.
    for (int i = 0; i < 8 && !(md.I - md.mass * b2Dot(md.center, md.center) > 0.0f); ++i)
        md.I = (md.I + floor) * 1.0001f + floor;
    body->SetMassData(&md);
}

const b2Transform& bodyXf(const Collider2DState& s) { return s.body->body->GetTransform(); }

// Exact overlap of an axis-aligned box with a collider's shape (separating axes; touching counts).
bool boxOverlaps(const b2AABB& box, const Collider2DState& s) {
    const b2Transform& xf = bodyXf(s);
    if (s.circle) {
        const auto& cs = s.circleShape;
        b2Vec2 c = b2Mul(xf, cs.m_p);
        b2Vec2 q = b2Clamp(c, box.lowerBound, box.upperBound);
        return b2DistanceSquared(c, q) <= cs.m_radius * cs.m_radius;
    }
    const auto& ps = s.polygonShape;
    b2Vec2 v[b2_maxPolygonVertices];
    b2Vec2 lo(b2_maxFloat, b2_maxFloat), hi(-b2_maxFloat, -b2_maxFloat);
    for (int i = 0; i < ps.m_count; ++i) {
        v[i] = b2Mul(xf, ps.m_vertices[i]);
        lo = b2Min(lo, v[i]);
        hi = b2Max(hi, v[i]);
    }
    if (hi.x < box.lowerBound.x || lo.x > box.upperBound.x || hi.y < box.lowerBound.y || lo.y > box.upperBound.y)
        return false;
    b2Vec2 centre = 0.5f * (box.lowerBound + box.upperBound), half = 0.5f * (box.upperBound - box.lowerBound);
    for (int i = 0; i < ps.m_count; ++i) {
        b2Vec2 n = b2Mul(xf.q, ps.m_normals[i]);
        float boxMin = b2Dot(n, centre) - (std::fabs(n.x) * half.x + std::fabs(n.y) * half.y);
        if (boxMin > b2Dot(n, v[i])) return false;
    }
    return true;
}

// Walks the query tree's colliders whose fat boxes overlap `box`, in the tree's order, while `fn`
// returns true (as b2World::QueryAABB walks its broad phase).
template <class F>
struct QueryFn {
    const b2DynamicTree& tree;
    F& fn;
    bool QueryCallback(int32 proxy) { return fn(static_cast<Collider2DState*>(tree.GetUserData(proxy))); }
};

template <class F>
void queryAABB(const b2DynamicTree& tree, const b2AABB& box, F&& fn) {
    QueryFn<std::remove_reference_t<F>> cb{tree, fn};
    tree.Query(&cb, box);
}

// Counts the colliders in `box` on a layer of `mask` (triggers only with `triggers`) that `touches`
// confirms. With `out` each one is listed; without, the first ends the query and goes to `first`.
template <class Touches>
int countOverlaps(const b2DynamicTree& tree, const b2AABB& box, std::int32_t mask, bool triggers, Touches&& touches,
                  std::vector<Collider2D*>* out, Collider2D** first) {
    int count = 0;
    const auto umask = static_cast<std::uint32_t>(mask);
    queryAABB(tree, box, [&](Collider2DState* s) {
        if (!((umask >> (static_cast<unsigned>(s->object->layer()) & 31u)) & 1u)) return true;
        if (s->trigger && !triggers) return true;
        if (!touches(*s)) return true;
        ++count;
        if (out) {
            out->push_back(s->owner);
            return true;
        }
        if (first) *first = s->owner;
        return false;
    });
    return count;
}

class Listener final : public b2ContactListener {
public:
    // Box2D may call these while the world is locked, so the handlers they forward to just record
    // events and leave bodies and fixtures alone.
    explicit Listener(World2D& w) : w_(w) {}
    void BeginContact(b2Contact* c) override { w_.onBeginContact(c); }
    void EndContact(b2Contact* c) override { w_.onEndContact(c); }

private:
    World2D& w_;
};

class Filter final : public b2ContactFilter {
public:
    explicit Filter(World2D& w) : w_(w) {}
    // Trigger overlaps are tracked by the world itself; Box2D only handles solid contacts.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (a->IsSensor() || b->IsSensor()) return false;
        // Uses the layer cached in the collider state. After that value changes, the fixture needs
        // Refilter for Box2D to ask again.
        return w_.layersCollide(World2D::stateOf(a)->layer, World2D::stateOf(b)->layer);
    }

private:
    World2D& w_;
};

const char* callbackName(PhysicsEvent2D::Kind k) {
    switch (k) {
        case PhysicsEvent2D::Kind::CollisionEnter: return "onCollisionEnter2D";
        case PhysicsEvent2D::Kind::CollisionStay: return "onCollisionStay2D";
        case PhysicsEvent2D::Kind::CollisionExit: return "onCollisionExit2D";
        case PhysicsEvent2D::Kind::TriggerEnter: return "onTriggerEnter2D";
        case PhysicsEvent2D::Kind::TriggerStay: return "onTriggerStay2D";
        case PhysicsEvent2D::Kind::TriggerExit: return "onTriggerExit2D";
    }
    return "?";
}

// A collision event of a touching contact: its colliders, their bodies' velocities and its points.
PhysicsEvent2D collisionEvent(b2Contact* c, PhysicsEvent2D::Kind kind) {
    // Copies everything out of the contact, because Box2D may have destroyed it by the time the
    // event is delivered.
    PhysicsEvent2D e;
    e.kind = kind;
    e.a = World2D::stateOf(c->GetFixtureA())->owner;
    e.b = World2D::stateOf(c->GetFixtureB())->owner;
    e.velocityA = fromB2(c->GetFixtureA()->GetBody()->GetLinearVelocity());
    e.velocityB = fromB2(c->GetFixtureB()->GetBody()->GetLinearVelocity());
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A towards fixture B; deliver flips it for the receiver on
    // the A side.
    e.normal = fromB2(wm.normal);
    // The limit keeps the loop inside the event's point array.
    e.pointCount = std::min(c->GetManifold()->pointCount, Collision2D::kMaxContacts);
    for (int i = 0; i < e.pointCount; ++i) e.points[i] = {fromB2(wm.points[i]), e.normal, wm.separations[i]};
    return e;
}

bool isTriggerKind(PhysicsEvent2D::Kind k) {
    return k == PhysicsEvent2D::Kind::TriggerEnter || k == PhysicsEvent2D::Kind::TriggerStay ||
           k == PhysicsEvent2D::Kind::TriggerExit;
}

}  // namespace

// Exact overlap of two convex shapes (the polygon skin Box2D keeps for stacking is left out).
bool shapesOverlap(const b2Shape& sa, const b2Transform& xa, const b2Shape& sb, const b2Transform& xb) {
    b2DistanceInput in;
    in.proxyA.Set(&sa, 0);
    in.proxyB.Set(&sb, 0);
    // Only polygon radii are dropped. A circle's radius is its real size, and useRadii below makes
    // b2Distance subtract it.
    if (sa.GetType() == b2Shape::e_polygon) in.proxyA.m_radius = 0;
    if (sb.GetType() == b2Shape::e_polygon) in.proxyB.m_radius = 0;
    in.transformA = xa;
    in.transformB = xb;
    in.useRadii = true;
    b2SimplexCache cache;
    // A count of zero tells b2Distance to start cold; it reads the cache before filling it.
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return out.distance < 10.0f * b2_epsilon;
}


namespace {

// A shape's world box when the shape is exactly that box: a four-cornered polygon whose sides run
// along the axes, on a body that is not turned (its corners are then the local ones plus the
// body's position, as Box2D places them).
bool alignedBox(const b2Shape& shape, const b2Transform& xf, b2Vec2& lo, b2Vec2& hi) {
    if (shape.GetType() != b2Shape::e_polygon || xf.q.s != 0 || xf.q.c != 1) return false;
    const auto& ps = static_cast<const b2PolygonShape&>(shape);
    if (ps.m_count != 4) return false;
    lo.Set(b2_maxFloat, b2_maxFloat);
    hi.Set(-b2_maxFloat, -b2_maxFloat);
    for (int i = 0; i < 4; ++i) {
        if (ps.m_normals[i].x != 0 && ps.m_normals[i].y != 0) return false;
        b2Vec2 v = b2Mul(xf, ps.m_vertices[i]);
        lo = b2Min(lo, v);
        hi = b2Max(hi, v);
    }
    return true;
}

// How far apart two boxes are (negative: how deep they overlap, the shallower way).
float boxGap(const b2Vec2& loA, const b2Vec2& hiA, const b2Vec2& loB, const b2Vec2& hiB) {
    const float gx = std::max(loB.x - hiA.x, loA.x - hiB.x), gy = std::max(loB.y - hiA.y, loA.y - hiB.y);
    if (gx > 0 && gy > 0) return std::sqrt(gx * gx + gy * gy);
    return std::max(gx, gy);
}

// From a point to a box: the distance outside, or minus the depth inside.
float pointBoxGap(const b2Vec2& p, const b2Vec2& lo, const b2Vec2& hi) {
    const float gx = std::max(lo.x - p.x, p.x - hi.x), gy = std::max(lo.y - p.y, p.y - hi.y);
    if (gx > 0 && gy > 0) return std::sqrt(gx * gx + gy * gy);
    return std::max(gx, gy);
}

}  // namespace

QuickShape quickShape(const b2Shape& shape, const b2Transform& xf) {
    QuickShape q;
    if (shape.GetType() == b2Shape::e_circle) {
        q.kind = QuickShape::Circle;
        q.lo = b2Mul(xf, static_cast<const b2CircleShape&>(shape).m_p);
        q.hi.Set(shape.m_radius, 0);
    } else if (alignedBox(shape, xf, q.lo, q.hi)) {
        q.kind = QuickShape::Box;
    }
    return q;
}

// 1: the shapes overlap, -1: they are apart, 0: too near the boundary to tell (or not boxes or
// circles): the exact test decides. The same answer either way round.
int quickOverlap(const QuickShape& a, const QuickShape& b) {
    if (a.kind == QuickShape::Other || b.kind == QuickShape::Other) return 0;
    const bool boxA = a.kind == QuickShape::Box, boxB = b.kind == QuickShape::Box;
    float gap;
    float size;
    if (boxA && boxB) {
        gap = boxGap(a.lo, a.hi, b.lo, b.hi);
        size = std::max({std::fabs(a.lo.x), std::fabs(a.lo.y), std::fabs(a.hi.x), std::fabs(a.hi.y), std::fabs(b.lo.x),
                         std::fabs(b.lo.y), std::fabs(b.hi.x), std::fabs(b.hi.y)});
    } else if (boxA) {
        const float rB = b.hi.x;
        gap = pointBoxGap(b.lo, a.lo, a.hi) - rB;
        size = std::max({std::fabs(a.lo.x), std::fabs(a.lo.y), std::fabs(a.hi.x), std::fabs(a.hi.y), std::fabs(b.lo.x),
                         std::fabs(b.lo.y), rB});
    } else if (boxB) {
        const float rA = a.hi.x;
        gap = pointBoxGap(a.lo, b.lo, b.hi) - rA;
        size = std::max({std::fabs(b.lo.x), std::fabs(b.lo.y), std::fabs(b.hi.x), std::fabs(b.hi.y), std::fabs(a.lo.x),
                         std::fabs(a.lo.y), rA});
    } else {
        const float rA = a.hi.x, rB = b.hi.x;
        gap = b2Distance(a.lo, b.lo) - rA - rB;
        size = std::max({std::fabs(a.lo.x), std::fabs(a.lo.y), std::fabs(b.lo.x), std::fabs(b.lo.y), rA, rB});
    }
    const float margin = 1e-4f + 1e-5f * size;
    if (gap > margin) return -1;
    if (gap < -margin) return 1;
    return 0;
}

// The same answer as shapesOverlap, without the distance algorithm where the shapes are boxes
// along the axes or circles and are clearly apart or clearly overlapping (by more than a margin
// far above float rounding at their coordinates); near the boundary the exact test decides.
bool triggerShapesOverlap(const b2Shape& sa, const b2Transform& xa, const b2Shape& sb, const b2Transform& xb) {
    if (int quick = quickOverlap(quickShape(sa, xa), quickShape(sb, xb))) return quick > 0;
    return shapesOverlap(sa, xa, sb, xb);
}

b2BodyType toB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic: return b2_dynamicBody;
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
    }
    return b2_staticBody;
}

// ---------------------------------------------------------------------------------------------
// Transform watching

bool TransformWatch::take(const Transform& t, const Transform* stop) {
    // Records each link from the transform up to, but not including, `stop`, or up to the root
    // when `stop` is null. The stored world map still covers all ancestors. Returns whether that
    // map changed; moving along z alone returns false, because the map holds x and y only.
    chain.clear();
    for (const Transform* x = &t; x && x != stop; x = x->parent())
        chain.push_back({x, x->parent(), x->localPosition(), x->localRotation(), x->localScale()});
    Affine2 m = t.parent() ? affineOf(t) : affineOfRoot(t.localPosition(), t.localRotation(), t.localScale());
    bool changed = !valid || !(m == world);
    world = m;
    valid = true;
    return changed;
}

// ---------------------------------------------------------------------------------------------
// The world

World2D& World2D::get() {
    static World2D* w = new World2D();  // lives as long as the process: components may outlive statics
    return *w;
}

World2D::World2D() {
    queryTree_ = std::make_unique<b2DynamicTree>();
    sensorTree_ = std::make_unique<b2DynamicTree>();
    otherTree_ = std::make_unique<b2DynamicTree>();
    listener_ = std::make_unique<Listener>(*this);
    filter_ = std::make_unique<Filter>(*this);
    makeWorld();
    Engine::addHook(FrameStage::AfterFixedUpdate, [] { World2D::get().step(Time::fixedDeltaTime()); });
    Engine::addResetHook([] { World2D::get().reset(); });
}

void World2D::makeWorld() {
    world_ = std::make_unique<b2World>(toB2(settings_.gravity));
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
}

void World2D::applyGravity() { world_->SetGravity(toB2(settings_.gravity)); }

void World2D::refilterAll() {
    // Box2D keeps existing contacts after the collision rules change. Refilter marks them so that
    // ShouldCollide is asked again.
    for (Body2DState* b : bodies_)
        for (Collider2DState* c : b->colliders)
            if (c->fixture) c->fixture->Refilter();
}

void World2D::reset() {
    syncedChanges_ = ~std::uint64_t{0};
    picksValid_ = false;
    pickBuckets_.clear();
    pickStats_ = {};
    stepStats_ = {};
    for (Collider2DState* s : pending_) s->pending = false;
    pending_.clear();
    rebind_.clear();
    for (Body2DState* b : bodies_) {
        for (Collider2DState* c : b->colliders) {
            c->fixture = nullptr;
            c->shaped = false;
            c->queryProxy = -1;
            c->trigProxy = -1;  // the trees are made anew below
            c->body = nullptr;
            c->ownsBody = false;
            c->built = false;
            c->hotIndex = kNoIndex;
        }
        if (b->rb) b->rb->body_ = nullptr;
        delete b;
    }
    for (Collider2DState* c : dirty_) c->dirty = false;
    dirty_.clear();
    bodies_.clear();
    hot_.clear();
    colHot_.clear();
    childColliders_.clear();
    events_.clear();
    begun_.clear();
    pairs_.clear();
    pairsNext_.clear();
    queryTree_ = std::make_unique<b2DynamicTree>();
    sensorTree_ = std::make_unique<b2DynamicTree>();
    otherTree_ = std::make_unique<b2DynamicTree>();
    solidsInBox2D_ = fixturesDirty_ = everyShapeInBox2D_ = false;
    candidates_.clear();
    trigHot_.clear();
    trigFree_.clear();
    trigLeft_.clear();
    massDirty_ = false;
    settings_ = Settings2D{};
    world_.reset();  // frees its bodies and contacts without calling the listener
    makeWorld();
}

Body2DState* World2D::newBody(Transform& t, Rigidbody2D* rb) {
    auto* b = new Body2DState();
    b->rb = rb;
    b->transform = &t;
    b->watch.take(t, nullptr);
    b->pose = rigidOf(b->watch.world);
    // A bad pose is replaced before it reaches Box2D, which asserts on non-finite positions. The
    // watch still keeps the transform's real values.
    if (!placeable(b->pose.p) || !finite(b->pose.angle)) {
        Log::warning("Physics2D: '" + t.gameObject().name() + "' has a non-finite or far-off position; its body starts at the origin");
        b->pose = {};
    }
    b2BodyDef def;
    def.position = toB2(b->pose.p);
    def.angle = b->pose.angle;
    // The body carries its state as user data, stored as an integer.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(b);
    if (rb) {
        def.type = toB2(rb->bodyType_);
        def.linearVelocity = toB2(rb->velocity_);
        def.angularVelocity = rb->angularVelocity_ * kDeg2Rad;
        def.linearDamping = rb->drag_;
        def.angularDamping = rb->angularDrag_;
        def.gravityScale = rb->gravityScale_;
        def.fixedRotation = rb->freezeRotation_;
        def.enabled = rb->simulated_;
    } else {
        def.type = b2_staticBody;
    }
    b->body = world_->CreateBody(&def);
    // Starting from the current pose lets writeBack see no movement until the simulation causes
    // some.
    b->lastXf = b->body->GetTransform();
    // bodies_ and hot_ are parallel arrays under one index. Both must have grown before snapBody
    // writes to hot_[index].
    b->index = bodies_.size();
    bodies_.push_back(b);
    hot_.emplace_back();
    snapBody(*b);
    return b;
}

void World2D::deleteBody(Body2DState* b) {
    // Fixtures go one by one, not with DestroyBody, so that each collider state loses its pointer.
    // Neither call in the loop changes b->colliders, which makes the iteration valid.
    for (Collider2DState* c : b->colliders) {
        destroyFixture(*c);
        dropHot(*c);
        c->body = nullptr;
        c->ownsBody = false;
    }
    b->colliders.clear();
    world_->DestroyBody(b->body);
    // Fills the gap with the last entry in both arrays, which costs the same for any position but
    // changes the order. Deleting index 0 of three bodies moves body 2 to index 0, so its stored
    // index is updated too.
    std::size_t i = b->index;
    bodies_[i] = bodies_.back();
    bodies_[i]->index = i;
    bodies_.pop_back();
    hot_[i] = hot_.back();
    hot_.pop_back();
    delete b;
}

void World2D::addBody(Rigidbody2D& rb) {
    if (rb.body_) return;
    // One object can have one live body. A second component is left without one, and its body_
    // stays null.
    for (Component* c : rb.gameObject().components()) {
        auto* other = dynamic_cast<Rigidbody2D*>(c);
        if (other && other != &rb && other->body_) {
            Log::error("Physics2D: '" + rb.gameObject().name() + "' already has a Rigidbody2D; the second one is ignored");
            return;
        }
    }
    Body2DState* b = newBody(rb.transform(), &rb);
    rb.body_ = b;
    // Marked at once because a body that never gets a solid shape still needs its configured mass.
    b->massDirty = true;
    massDirty_ = true;
    // Colliders of the object and of the children that now belong to this body.
    for (Collider2D* c : rb.gameObject().getComponentsInChildren<Collider2D>(false))
        if (c->state().live) markPending(c->state());
}

void World2D::removeBody(Rigidbody2D& rb) {
    Body2DState* b = rb.body_;
    if (!b) return;
    // Saves the live motion so that the component goes on with it when it is enabled again.
    rb.velocity_ = fromB2(b->body->GetLinearVelocity());
    rb.angularVelocity_ = b->body->GetAngularVelocity() * kRad2Deg;
    // A copy is needed, as deleteBody empties the original list. The colliders outlive the body
    // and are queued to find another one.
    std::vector<Collider2DState*> orphans = b->colliders;
    rb.body_ = nullptr;
    b->rb = nullptr;
    deleteBody(b);
    for (Collider2DState* c : orphans)
        if (c->live) markPending(*c);
}

void World2D::colliderEnabled(Collider2D& c) {
    Collider2DState& s = c.state();
    s.live = true;
    s.transform = &c.transform();
    s.object = &c.gameObject();
    markPending(s);
}

// Leaves a pending entry in place, because flushPending skips states that aren't live.
void World2D::colliderDisabled(Collider2D& c) {
    Collider2DState& s = c.state();
    s.live = false;
    unbind(s);
}

// For a state about to go away: besides unbinding, it removes the pointers left in the waiting
// lists. dirty_ and the hot arrays are covered by unbind, since markDirty accepts bound colliders
// only.
void World2D::forget(Collider2DState& s) {
    s.live = false;
    unbind(s);
    if (s.pending) {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), &s), pending_.end());
        s.pending = false;
    }
    rebind_.erase(std::remove(rebind_.begin(), rebind_.end(), &s), rebind_.end());
}

void World2D::markPending(Collider2DState& s) {
    // The flag keeps a collider from being listed twice when several causes mark it.
    if (s.pending) return;
    s.pending = true;
    pending_.push_back(&s);
}

// Starts at the collider's own object and goes up. A Rigidbody2D without a live body is passed
// over, so a disabled one hands its colliders to the next body above. Null means there is none.
Body2DState* World2D::nearestBody(Collider2D& c) {
    for (const Transform* t = c.state().transform; t; t = t->parent())
        for (Component* comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp))
                if (rb->body_) return rb->body_;
    return nullptr;
}

void World2D::destroyFixture(Collider2DState& s) {
    if (!s.shaped) return;
    invalidatePicks();
    dropTriggerProxy(s);
    treeDestroy(s);
    if (s.fixture) {
        if (s.body->body->GetType() == b2_dynamicBody) fixturesDirty_ = true;
        removeBox2DFixture(s);
    }
    std::vector<Collider2DState*>& shapes = s.body->shapes;
    shapes.erase(std::remove(shapes.begin(), shapes.end(), &s), shapes.end());
    s.shaped = false;
    s.body->massDirty = true;
    massDirty_ = true;
}

void World2D::addBox2DFixture(Collider2DState& s) {
    if (s.fixture) return;
    b2FixtureDef def;
    def.shape = &s.geometry();
    def.density = s.trigger ? 0.0f : 1.0f;  // mass is set per body; density only places the centre
    def.friction = std::max(0.0f, finite(s.friction) ? s.friction : 0.0f);
    def.restitution = std::max(0.0f, finite(s.bounciness) ? s.bounciness : 0.0f);
    def.isSensor = s.trigger;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&s);
    s.fixture = s.body->body->CreateFixture(&def);
}

void World2D::removeBox2DFixture(Collider2DState& s) {
    if (!s.fixture) return;
    s.body->body->DestroyFixture(s.fixture);
    s.fixture = nullptr;
}

// Box2D needs a fixture only for a shape that can make a contact: a solid one (trigger pairs are
// the world's own) where some dynamic body has a solid shape too. So while no enabled dynamic
// body has one, the static and kinematic bodies' shapes (the battle's units, walked by their
// transforms) stay out of Box2D, and moving them costs Box2D no pair search. Once one has, every
// solid shape gets its fixture (oldest first, as they came), before the step that could make
// the contacts; when none has any more, they go again (no contact can be left on them then).
void World2D::updateBox2DFixtures() {
    if (!fixturesDirty_) return;
    fixturesDirty_ = false;
    bool want = false;
    for (std::size_t i = 0; i < bodies_.size() && !want; ++i) {
        const Body2DState& b = *bodies_[i];
        if (b.body->GetType() != b2_dynamicBody || !b.body->IsEnabled()) continue;
        for (const Collider2DState* s : b.shapes)
            if (!s->trigger) want = true;
    }
    if (want == solidsInBox2D_) return;
    solidsInBox2D_ = want;
    for (Body2DState* b : bodies_) {
        if (b->body->GetType() == b2_dynamicBody) continue;
        for (Collider2DState* s : b->shapes) {
            if (wantsFixture(*s)) addBox2DFixture(*s);
            else removeBox2DFixture(*s);
        }
    }
}

void World2D::setBodyType(Body2DState& b, b2BodyType type) {
    const bool wasDynamic = b.body->GetType() == b2_dynamicBody;
    b.body->SetType(type);
    if (type == b2_staticBody) {  // as SetType does
        const b2Transform& xf = b.body->GetTransform();
        treeSync(b, xf, xf);
    }
    if (wasDynamic != (type == b2_dynamicBody)) {
        fixturesDirty_ = true;
        for (Collider2DState* s : b.shapes) {
            if (wantsFixture(*s)) addBox2DFixture(*s);
            else removeBox2DFixture(*s);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The query tree
//
// The area queries, casts and picks used to walk Box2D's broad phase, and the order they visit
// colliders in decides between equal candidates (the units' picks). Box2D's broad phase is a
// b2DynamicTree whose shape depends only on the sequence of proxies made, moved and removed; so
// this tree goes through the very same operations at the same moments: a proxy per shape of an
// enabled body (made with its shape at the body's transform, as a fixture's is), moved for every
// shape of a body put somewhere by hand (newest shape first, as Box2D lists a body's fixtures),
// made and removed with the body switched on and off, and after each step moved for the bodies
// Box2D's solver moved (the awake non-static ones, in Box2D's body order, over the swept box of
// the step). In a world without contacts that is exactly what Box2D did; with contacts Box2D can
// also move bodies in its time-of-impact pass, which this tree does not follow (its order then
// is its own, still the same from run to run).

void World2D::treeCreate(Collider2DState& s, const b2Transform& xf) {
    b2AABB box;
    s.geometry().ComputeAABB(&box, xf, 0);
    s.queryProxy = queryTree_->CreateProxy(box, &s);
}

void World2D::treeDestroy(Collider2DState& s) {
    if (s.queryProxy < 0) return;
    queryTree_->DestroyProxy(s.queryProxy);
    s.queryProxy = -1;
}

void World2D::treeSync(Body2DState& b, const b2Transform& xf1, const b2Transform& xf2) {
    for (auto it = b.shapes.rbegin(); it != b.shapes.rend(); ++it) {
        Collider2DState& s = **it;
        if (s.queryProxy < 0) continue;
        if (&xf1 == &xf2) {  // in place: the two boxes are one, the displacement nothing
            b2AABB box;
            s.geometry().ComputeAABB(&box, xf1, 0);
            queryTree_->MoveProxy(s.queryProxy, box, b2Vec2(0, 0));
            continue;
        }
        b2AABB box1, box2, box;
        s.geometry().ComputeAABB(&box1, xf1, 0);
        s.geometry().ComputeAABB(&box2, xf2, 0);
        box.Combine(box1, box2);
        queryTree_->MoveProxy(s.queryProxy, box, box2.GetCenter() - box1.GetCenter());
    }
}

void World2D::setBodyTransform(Body2DState& b, const b2Vec2& p, float angle) {
    b.body->SetTransform(p, angle);
    if (b.body->IsEnabled()) {
        const b2Transform& xf = b.body->GetTransform();
        treeSync(b, xf, xf);
    }
}

// What Box2D's solver starts from: the bodies it may move (enabled, not static), whether they are
// awake and where they stand.
void World2D::takeBeforeStep() {
    for (Body2DState* b : bodies_) {
        b2Body* body = b->body;
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
        b->awakeBefore = body->IsAwake();
        b->centreBefore = body->GetWorldCenter();
        b->angleBefore = body->GetAngle();
    }
}

// The proxies of the bodies the solver moved, as Box2D's step moves its broad phase's (its bodies
// in its order): over the box swept from the start of the step, or where the body stands when it
// fell asleep in this step.
void World2D::syncTreeAfterStep() {
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
        auto* b = reinterpret_cast<Body2DState*>(body->GetUserData().pointer);
        const bool awake = body->IsAwake();
        if (!b->awakeBefore && !awake) continue;
        const b2Transform& xf = body->GetTransform();
        if (awake) {
            b2Transform xf1;
            xf1.q.Set(b->angleBefore);
            xf1.p = b->centreBefore - b2Mul(xf1.q, body->GetLocalCenter());
            treeSync(*b, xf1, xf);
        } else {
            treeSync(*b, xf, xf);
        }
    }
}

void World2D::listBoth(const b2AABB& box, std::vector<const Collider2DState*>& ours,
                       std::vector<const Collider2DState*>& box2d) {
    syncAll();
    ours.clear();
    box2d.clear();
    queryAABB(*queryTree_, box, [&](Collider2DState* s) {
        ours.push_back(s);
        return true;
    });
    struct All final : b2QueryCallback {
        std::vector<const Collider2DState*>* out = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            out->push_back(World2D::stateOf(f));
            return true;
        }
    } all;
    all.out = &box2d;
    world_->QueryAABB(&all, box);
}

void World2D::unbind(Collider2DState& s) {
    if (!s.body) return;
    Body2DState* b = s.body;
    // This and dropHot need s.body or the collider's array entry, so they run before those links
    // are cleared.
    destroyFixture(s);
    dropHot(s);
    b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &s), b->colliders.end());
    s.body = nullptr;
    s.built = false;
    if (s.ownsBody) {
        s.ownsBody = false;
        // A static body shared by bare colliders goes with the last of them. Bodies of a
        // Rigidbody2D stay even when empty, as ownsBody is false for their colliders.
        if (b->colliders.empty()) deleteBody(b);
    }
}

void World2D::bind(Collider2DState& s, Body2DState* target) {
    if (!target) {
        // Bare colliders of one object share one static body (so they never pair with each other).
        for (Component* comp : s.object->components()) {
            auto* other = dynamic_cast<Collider2D*>(comp);
            if (other && other != s.owner && other->state().ownsBody && other->state().body) {
                target = other->state().body;
                break;
            }
        }
        if (!target) target = newBody(*s.transform, nullptr);
        else refreshBodyPose(*target);
        s.ownsBody = true;
    } else {
        refreshBodyPose(*target);  // the key below is taken against the body's current pose
    }
    s.body = target;
    target->colliders.push_back(&s);
    s.layer = s.object->layer();
    if (s.trigProxy >= 0) trigHot_[s.trigSlot].layer = s.layer;
    Affine2 m;
    if (s.transform == target->transform) {
        m = target->watch.world;
    } else {
        s.watch.valid = false;
        s.watch.take(*s.transform, target->transform);
        m = s.watch.world;
    }
    rebuildFixture(s, relativeTo(target->pose, m));
}

void World2D::rebuildFixture(Collider2DState& s, const Affine2& key) {
    destroyFixture(s);
    invalidatePicks();
    Collider2D& c = *s.owner;
    s.key = key;
    s.shape = c.localShape();
    s.trigger = c.isTrigger;
    s.friction = c.friction;
    s.bounciness = c.bounciness;
    s.built = true;
    s.body->massDirty = true;
    massDirty_ = true;
    if (s.hotIndex == kNoIndex) {
        s.hotIndex = colHot_.size();
        colHot_.emplace_back();
        if (s.transform != s.body->transform) childColliders_.push_back(&s);
    }
    ColliderHot& h = colHot_[s.hotIndex];
    h.c = &c;
    h.s = &s;
    h.onBodyObject = s.transform == s.body->transform;
    h.trigger = s.trigger;
    h.offset = c.offset;
    h.friction = s.friction;
    h.bounciness = s.bounciness;
    h.shape = s.shape;
    if (!finite(key)) return;

    b2PolygonShape& poly = s.polygonShape;
    b2CircleShape& circle = s.circleShape;
    const Collider2DShape& ls = s.shape;
    float len0 = std::sqrt(key.a * key.a + key.c * key.c), len1 = std::sqrt(key.b * key.b + key.d * key.d);
    if (ls.kind == Collider2DShape::Kind::Box) {
        Vec2 half = ls.size * 0.5f;
        if (!finite(half) || !finite(ls.centre)) return;
        float w = len0 * std::fabs(ls.size.x), h = len1 * std::fabs(ls.size.y);
        if (!(w >= b2_linearSlop) || !(h >= b2_linearSlop)) return;  // too thin for Box2D
        Vec2 centre = key.apply(ls.centre);
        if (!placeable(centre) || !(w <= kMaxCoordinate) || !(h <= kMaxCoordinate)) return;
        float dot = key.a * key.b + key.c * key.d;
        if (std::fabs(dot) <= 1e-4f * len0 * len1) {
            poly.SetAsBox(w * 0.5f, h * 0.5f, toB2(centre), std::atan2(key.c, key.a));
        } else {  // a skewed parent scale: the box becomes a parallelogram
            float area = std::fabs(key.a * key.d - key.b * key.c) * std::fabs(ls.size.x * ls.size.y);
            if (!(area >= b2_linearSlop * w) || !(area >= b2_linearSlop * h)) return;  // both heights >= 5 mm
            b2Vec2 pts[4];
            const Vec2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
            for (int i = 0; i < 4; ++i) pts[i] = toB2(key.apply(ls.centre + corners[i]));
            poly.Set(pts, 4);
        }
        s.circle = false;
    } else {
        float r = std::fabs(ls.radius) * std::max(len0, len1);
        if (!(r > 0) || !(r <= kMaxCoordinate) || !finite(ls.centre) || !placeable(key.apply(ls.centre))) return;
        circle.m_p = toB2(key.apply(ls.centre));
        circle.m_radius = r;
        s.circle = true;
    }
    s.shaped = true;
    Body2DState& b = *s.body;
    b.shapes.push_back(&s);
    if (b.body->IsEnabled()) treeCreate(s, b.body->GetTransform());  // as a fixture's proxy is made
    if (wantsFixture(s)) addBox2DFixture(s);
    if (!s.trigger && b.body->GetType() == b2_dynamicBody) fixturesDirty_ = true;
}

// Gives a dynamic body its configured mass while keeping the centre and the distribution that its
// shapes imply. The flag is cleared for other kinds too, as they carry no mass.
void World2D::applyMass(Body2DState& b) {
    b.massDirty = false;
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    b.body->ResetMassData();  // centre from the non-trigger shapes at density 1
    b2MassData md;
    b.body->GetMassData(&md);
    const float m = b.rb->mass_;
    b2MassData out;
    out.mass = m;
    if (md.mass > 0) {
        float arm = b2Dot(md.center, md.center);
        float centred = std::max(md.I - md.mass * arm, 0.0f);
        out.center = md.center;
        // The inertia about the centre scales with the mass, then the offset share is added for
        // the new mass. A 1 x 1 box centred at (2, 0) has 1/6 about its centre; with mass 3 the
        // result is 3/6 + 3 * 4 = 12.5.
        out.I = centred * (m / md.mass) + m * arm;
    } else {
        // With no solid shape there is no centroid, so the mass sits at the body's origin.
        out.center = b2Vec2(0, 0);
        out.I = m / 6.0f;  // a unit square's
    }
    setMassSafely(b.body, out);
}

void World2D::applyDirtyMasses() {
    if (!massDirty_) return;
    // The world-wide flag spares the walk over all bodies when nothing changed; the flag in the
    // body tells which ones need the work.
    massDirty_ = false;
    for (Body2DState* b : bodies_)
        if (b->massDirty) applyMass(*b);
}

void World2D::applyBodySettings(Rigidbody2D& rb) {
    Body2DState* b = rb.body_;
    if (!b) return;
    b2Body* body = b->body;
    body->SetGravityScale(rb.gravityScale_);
    body->SetLinearDamping(rb.drag_);
    body->SetAngularDamping(rb.angularDrag_);
    if (body->IsFixedRotation() != rb.freezeRotation_) {
        body->SetFixedRotation(rb.freezeRotation_);
        applyMass(*b);
    }
    if (body->IsEnabled() != rb.simulated_) {
        body->SetEnabled(rb.simulated_);
        // As Box2D makes and removes its proxies, newest fixture first.
        for (auto it = b->shapes.rbegin(); it != b->shapes.rend(); ++it) {
            if (rb.simulated_) treeCreate(**it, body->GetTransform());
            else treeDestroy(**it);
        }
        if (body->GetType() == b2_dynamicBody) fixturesDirty_ = true;
        invalidatePicks();
    }
}

void World2D::flushPending() {
    if (pending_.empty()) {
        applyDirtyMasses();
        return;
    }
    // Swapping the lists lets colliders marked during a pass collect in pending_ without
    // disturbing the loop. The limit of four rounds keeps the call finite; what is left waits for
    // the next flush.
    for (int round = 0; round < 4 && !pending_.empty(); ++round) {
        pendingScratch_.swap(pending_);
        for (Collider2DState* s : pendingScratch_) {
            s->pending = false;
            if (!s->live) continue;
            Body2DState* target = nearestBody(*s->owner);
            // Already bound correctly: to the target, or, without a target, to a static body of
            // its own object. Leaving it alone preserves its contacts.
            bool same = s->body && (target ? s->body == target : s->ownsBody);
            if (same) continue;
            unbind(*s);
            bind(*s, target);
        }
        pendingScratch_.clear();
    }
    applyDirtyMasses();
}

// Brings one body up to date without touching the others. Waiting colliders are bound first, then
// transforms and fields are compared. That may reveal colliders that belong elsewhere, so they are
// flushed again before the masses are settled.
void World2D::prepare(Body2DState& b) {
    flushPending();
    syncBody(b);
    if (!rebind_.empty()) {
        for (Collider2DState* s : rebind_) markPending(*s);
        rebind_.clear();
        flushPending();
    }
    applyDirtyMasses();
}

bool World2D::refreshBodyPose(Body2DState& b) {
    TransformWatch::Change change = b.watch.check();
    if (change == TransformWatch::Change::None) return false;
    if (change == TransformWatch::Change::Reparented && !b.rb)
        for (Collider2DState* s : b.colliders) rebind_.push_back(s);  // a body may be above it now
    bool changed = b.watch.take(*b.transform, nullptr);
    snapBody(b);
    if (!changed) return false;
    b.recheck = true;
    Pose2 pose = rigidOf(b.watch.world);
    if (!placeable(pose.p) || !finite(pose.angle)) {
        Log::warning("Physics2D: '" + b.transform->gameObject().name() +
                     "' has a non-finite or far-off position or rotation; its body stays where it was");
        return true;
    }
    b.pose = pose;
    const b2Transform& xf = b.body->GetTransform();
    if (xf.p.x != pose.p.x || xf.p.y != pose.p.y || std::fabs(wrapAngle(xf.q.GetAngle() - pose.angle)) > 1e-7f) {
        setBodyTransform(b, toB2(pose.p), pose.angle);
        if (b.body->GetType() != b2_staticBody) b.body->SetAwake(true);
        invalidatePicks();
    }
    b.lastXf = b.body->GetTransform();
    return true;
}

void World2D::snapBody(Body2DState& b) {
    BodyHot& h = hot_[b.index];
    const TransformWatch::Link& l = b.watch.chain.front();
    // Set just for a transform without a parent, where comparing three local values is enough to
    // notice a change. Null sends syncAll to the full chain check.
    h.root = b.watch.chain.size() == 1 && l.parent == nullptr ? l.t : nullptr;
    h.localPosition = l.localPosition;
    h.localRotation = l.localRotation;
    h.localScale = l.localScale;
}

void World2D::syncOne(Collider2DState& s) {
    syncAll();
    if (s.body) {
        // Compares this collider's own fields even when it sits on the body's object, which
        // syncAll does for all colliders only with `full`.
        syncCollider(*s.body, s, false);
        if (!rebind_.empty()) syncAll();
    }
}

void World2D::markDirty(Collider2DState& s) {
    // An unbound collider needs no mark, because bind reads its fields afresh.
    if (s.dirty || !s.body) return;
    s.dirty = true;
    dirty_.push_back(&s);
}

void World2D::dropHot(Collider2DState& s) {
    if (s.dirty) {
        dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), &s), dirty_.end());
        s.dirty = false;
    }
    if (s.hotIndex == kNoIndex) return;
    // This reads the collider's entry, so it has to happen before the entry is overwritten below.
    if (!colHot_[s.hotIndex].onBodyObject)
        childColliders_.erase(std::remove(childColliders_.begin(), childColliders_.end(), &s), childColliders_.end());
    std::size_t i = s.hotIndex;
    // The last entry moves into the gap and learns its new index. If the collider was itself last,
    // that line writes its own index back, so clearing hotIndex must come at the end.
    colHot_[i] = colHot_.back();
    colHot_[i].s->hotIndex = i;
    colHot_.pop_back();
    s.hotIndex = kNoIndex;
}

void World2D::setLayer(Collider2DState& s, int layer) {
    s.layer = layer;
    if (s.fixture) s.fixture->Refilter();
    if (s.trigProxy >= 0) trigHot_[s.trigSlot].layer = layer;
}

void World2D::syncCollider(Body2DState& b, Collider2DState& s, bool bodyMoved) {
    int layer = s.object->layer();
    if (layer != s.layer) setLayer(s, layer);
    Affine2 m;
    if (s.transform == b.transform) {
        if (!bodyMoved && sameInputs(s)) return;
        m = b.watch.world;
    } else {
        TransformWatch::Change change = s.watch.check();
        if (change == TransformWatch::Change::Reparented) {
            rebind_.push_back(&s);  // its nearest body may be another one now
            s.watch.take(*s.transform, b.transform);
            return;
        }
        if (change == TransformWatch::Change::None && !bodyMoved && sameInputs(s)) return;
        if (change == TransformWatch::Change::Moved || bodyMoved) s.watch.take(*s.transform, b.transform);
        m = s.watch.world;
    }
    Affine2 key = relativeTo(b.pose, m);
    if (!sameInputs(s) || !nearlySame(key, s.key)) rebuildFixture(s, key);
}

void World2D::syncBody(Body2DState& b) {
    refreshBodyPose(b);
    // Uses the stored flag and not refreshBodyPose's result, because bind may have refreshed the
    // pose earlier and used up the change.
    const bool moved = b.recheck;
    b.recheck = false;
    for (Collider2DState* s : b.colliders) syncCollider(b, *s, moved);
}

void World2D::syncAll(bool full) {
    // Nothing moved, was bound or changed through a setter since the last check: nothing to push.
    if (!full && syncedChanges_ == Transform::changeCount() && pending_.empty() && dirty_.empty() && rebind_.empty() &&
        !massDirty_)
        return;
    flushPending();
    // Bodies whose transform chain changed.
    moved_.clear();
    for (std::size_t i = 0; i < hot_.size(); ++i) {
        const BodyHot& h = hot_[i];
        bool maybe;
        if (h.root) {
            const Transform& t = *h.root;
            maybe = t.parent() != nullptr || !(t.localPosition() == h.localPosition) ||
                    !(t.localRotation() == h.localRotation) || !(t.localScale() == h.localScale);
        } else {
            maybe = bodies_[i]->watch.check() != TransformWatch::Change::None;
        }
        if (maybe) moved_.push_back(bodies_[i]);
    }
    for (Body2DState* b : moved_) syncBody(*b);
    // Colliders changed through their setters.
    if (!dirty_.empty()) {
        for (std::size_t i = 0; i < dirty_.size(); ++i) {
            Collider2DState* s = dirty_[i];
            s->dirty = false;
            if (s->body) syncCollider(*s->body, *s, false);
        }
        dirty_.clear();
    }
    // Colliders placed on children of their body's object; with `full`, every collider's fields
    // and layer too.
    if (!full) {
        for (std::size_t j = 0; j < childColliders_.size(); ++j) {
            Collider2DState& s = *childColliders_[j];
            syncCollider(*s.body, s, false);
        }
    }
    for (std::size_t j = 0; full && j < colHot_.size(); ++j) {
        const ColliderHot& h = colHot_[j];
        const Collider2D& c = *h.c;
        bool same = c.isTrigger == h.trigger && c.offset == h.offset && c.friction == h.friction &&
                    c.bounciness == h.bounciness && sameShape(c.localShape(), h.shape);
        Collider2DState& s = *h.s;
        if (same && h.onBodyObject) {
            int layer = s.object->layer();
            if (layer != s.layer) setLayer(s, layer);
            continue;
        }
        syncCollider(*s.body, s, false);
    }
    if (!rebind_.empty()) {
        for (Collider2DState* s : rebind_) markPending(*s);
        rebind_.clear();
        flushPending();
    }
    applyDirtyMasses();
    syncedChanges_ = Transform::changeCount();
}

// ---------------------------------------------------------------------------------------------
// Stepping

void World2D::step(float dt) {
    if (bodies_.empty() && pending_.empty() && events_.empty() && pairs_.empty()) return;
    if (!(dt > 0) || !finite(dt)) return;
    syncAll(true);

    // Position constraints: no velocity along a frozen axis, and the coordinate put back after.
    for (Body2DState* b : bodies_) {
        Rigidbody2D* rb = b->rb;
        if (!rb || (!rb->freezePositionX_ && !rb->freezePositionY_)) continue;
        b2Vec2 v = b->body->GetLinearVelocity();
        if (rb->freezePositionX_) v.x = 0;
        if (rb->freezePositionY_) v.y = 0;
        b->body->SetLinearVelocity(v);
        b->frozenPosition = b->body->GetPosition();
    }

    ++stepStats_.steps;
    updateBox2DFixtures();
    begun_.clear();
    invalidatePicks();
    takeBeforeStep();
    world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
    syncTreeAfterStep();

    for (Body2DState* b : bodies_) {
        Rigidbody2D* rb = b->rb;
        if (!rb || (!rb->freezePositionX_ && !rb->freezePositionY_)) continue;
        b2Vec2 p = b->body->GetPosition(), v = b->body->GetLinearVelocity();
        if (rb->freezePositionX_) p.x = b->frozenPosition.x, v.x = 0;
        if (rb->freezePositionY_) p.y = b->frozenPosition.y, v.y = 0;
        if (p.x != b->body->GetPosition().x || p.y != b->body->GetPosition().y) setBodyTransform(*b, p, b->body->GetAngle());
        b->body->SetLinearVelocity(v);
    }

    writeBack();
    trackTriggers();
    collectStays();
    dispatch();
}

void World2D::writeBack() {
    for (Body2DState* b : bodies_) {
        if (!b->rb || b->body->GetType() == b2_staticBody || !b->body->IsEnabled()) continue;
        const b2Transform& xf = b->body->GetTransform();
        // Compares with the pose last exchanged, so resting bodies leave their transforms
        // untouched.
        if (xf.p.x == b->lastXf.p.x && xf.p.y == b->lastXf.p.y && xf.q.s == b->lastXf.q.s && xf.q.c == b->lastXf.q.c)
            continue;
        Transform& t = *b->transform;
        Vec3 pos = t.position();
        // Box2D knows no z, so the object's own depth is kept.
        t.setPosition(Vec3{xf.p.x, xf.p.y, pos.z});
        float angle = xf.q.GetAngle();
        if (xf.q.s != b->lastXf.q.s || xf.q.c != b->lastXf.q.c) {
            // Turn the world rotation about z by the difference, which keeps any mirroring of the object.
            float current = rigidOf(b->watch.world).angle;
            // Wrapping picks the short way round: from 170 to -170 degrees is a turn of 20, not
            // -340.
            float delta = wrapAngle(angle - current);
            if (std::fabs(delta) > 0) t.setRotation(Quat::angleAxis(delta * kRad2Deg, Vec3::forward()) * t.rotation());
        }
        b->lastXf = xf;
        // Without renewing the watch, the next sync would take this write for a move made by code
        // and teleport the body.
        b->watch.take(t, nullptr);
        snapBody(*b);
        b->pose = {fromB2(xf.p), angle};
    }
}

void World2D::onBeginContact(b2Contact* c) {
    ++stepStats_.collisionEvents;
    events_.push_back(collisionEvent(c, PhysicsEvent2D::Kind::CollisionEnter));
    begun_.push_back(c);
}

void World2D::onEndContact(b2Contact* c) {
    ++stepStats_.collisionEvents;
    PhysicsEvent2D e;
    e.kind = PhysicsEvent2D::Kind::CollisionExit;
    e.a = stateOf(c->GetFixtureA())->owner;
    e.b = stateOf(c->GetFixtureB())->owner;
    events_.push_back(e);
}

void World2D::dropTriggerProxy(Collider2DState& s) {
    if (s.trigProxy < 0) return;
    triggerTree(s).DestroyProxy(s.trigProxy);
    s.trigProxy = -1;
    TriggerHot& h = trigHot_[s.trigSlot];
    h.s = nullptr;  // its candidates go at the next tracking, and the entry with them
    h.owner = nullptr;
    trigLeft_.push_back(s.trigSlot);
}

namespace {
// The trigger trees hold each fixture's entry number in World2D::trigHot_ as the proxy's data.
void* slotData(std::uint32_t slot) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot)); }

template <class F>
struct TreeQuery {
    const b2DynamicTree& tree;
    F& fn;
    bool QueryCallback(int32 proxy) {
        fn(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tree.GetUserData(proxy))));
        return true;
    }
};
template <class F>
void queryTree(const b2DynamicTree& tree, const b2AABB& box, F&& fn) {
    TreeQuery<std::remove_reference_t<F>> q{tree, fn};
    tree.Query(&q, box);
}
}  // namespace

// The trigger pairs of this step: every sensor with every fixture of another body whose shape
// overlaps it (layers allowed), whatever the body kinds. Kept from step to step: each fixture has a
// fattened box in a tree of our own (Box2D's contacts only pair bodies of which one is dynamic, and
// most of the battle's sensors and units are static or kinematic); a box that outgrows its fat box
// looks for new candidates; a candidate goes when the fat boxes part or a fixture leaves; the
// shapes of a candidate are tested again only when one of them moved. The touching candidates,
// in key order, are this step's pairs, merged with the last step's into enter, stay and exit events.
void World2D::trackTriggers() {
    const std::uint64_t round = ++trigRound_;
    trigSearch_.clear();
    for (Body2DState* b : bodies_) {
        const bool enabled = b->body->IsEnabled();
        const b2Transform& xf = b->body->GetTransform();
        for (Collider2DState* s : b->colliders) {
            if (!s->shaped || !enabled) {
                dropTriggerProxy(*s);
                continue;
            }
            if (s->trigProxy >= 0 && s->trigSensor != s->trigger) dropTriggerProxy(*s);
            if (s->trigProxy < 0) {
                b2AABB box;
                s->geometry().ComputeAABB(&box, xf, 0);
                s->trigSensor = s->trigger;
                if (trigFree_.empty()) {
                    s->trigSlot = static_cast<std::uint32_t>(trigHot_.size());
                    trigHot_.emplace_back();
                } else {
                    s->trigSlot = trigFree_.back();
                    trigFree_.pop_back();
                }
                s->trigProxy = triggerTree(*s).CreateProxy(box, slotData(s->trigSlot));
                TriggerHot& h = trigHot_[s->trigSlot];
                h.box = box;
                h.quick = quickShape(s->geometry(), xf);
                h.fat = triggerTree(*s).GetFatAABB(s->trigProxy);
                h.movedAt = round;
                h.s = s;
                h.body = s->body;
                h.id = s->id;
                h.owner = s->owner;
                h.layer = s->layer;
                h.sensor = s->trigSensor;
                s->trigXf = xf;
                trigSearch_.push_back(s);
                continue;
            }
            if (xf.p.x == s->trigXf.p.x && xf.p.y == s->trigXf.p.y && xf.q.s == s->trigXf.q.s && xf.q.c == s->trigXf.q.c)
                continue;
            b2AABB box;
            s->geometry().ComputeAABB(&box, xf, 0);
            TriggerHot& h = trigHot_[s->trigSlot];
            if (triggerTree(*s).MoveProxy(s->trigProxy, box, xf.p - s->trigXf.p)) {
                h.fat = triggerTree(*s).GetFatAABB(s->trigProxy);
                trigSearch_.push_back(s);
            }
            h.box = box;
            h.quick = quickShape(s->geometry(), xf);
            h.movedAt = round;
            s->trigXf = xf;
        }
    }
    // Candidates of fixtures that left (their states may be gone: their entries say so); the
    // entries are free for new fixtures from the next tracking on.
    if (!trigLeft_.empty()) {
        const TriggerHot* hot = trigHot_.data();
        candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(),
                                         [hot](const TriggerCandidate& c) { return !hot[c.ia].s || !hot[c.ib].s; }),
                          candidates_.end());
        trigFree_.insert(trigFree_.end(), trigLeft_.begin(), trigLeft_.end());
        trigLeft_.clear();
    }
    // New candidates of the boxes that came or outgrew their fat box: sensors against both trees,
    // the others against the sensors. A search mostly finds pairs that are candidates already (a
    // sensor flying through a crowd finds again every fixture its last fat box held): those are
    // looked up in the sorted list and left there; only the pairs not yet listed are sorted in.
    if (!trigSearch_.empty()) {
        candidatesNew_.clear();
        const TriggerHot* hot = trigHot_.data();
        for (Collider2DState* s : trigSearch_) {
            const b2AABB& fat = triggerTree(*s).GetFatAABB(s->trigProxy);
            const std::uint32_t own = s->trigSlot;
            const std::uint64_t id = s->id;
            const Body2DState* body = s->body;
            auto add = [&](std::uint32_t other) {
                const TriggerHot& o = hot[other];
                if (other == own || o.body == body) return;
                TriggerCandidate c;
                if (id < o.id) {
                    c.ka = id, c.kb = o.id, c.ia = own, c.ib = other;
                } else {
                    c.ka = o.id, c.kb = id, c.ia = other, c.ib = own;
                }
                if (std::binary_search(candidates_.begin(), candidates_.end(), c)) return;
                candidatesNew_.push_back(c);
            };
            queryTree(*sensorTree_, fat, add);
            if (s->trigSensor) queryTree(*otherTree_, fat, add);
        }
    }
    if (!candidatesNew_.empty()) {
        std::sort(candidatesNew_.begin(), candidatesNew_.end());
        candidatesMerged_.clear();
        std::size_t i = 0, j = 0;
        while (i < candidates_.size() || j < candidatesNew_.size()) {
            if (j == candidatesNew_.size() || (i < candidates_.size() && candidates_[i] < candidatesNew_[j])) {
                candidatesMerged_.push_back(candidates_[i++]);
            } else if (i == candidates_.size() || candidatesNew_[j] < candidates_[i]) {
                candidatesMerged_.push_back(candidatesNew_[j]);
                const TriggerCandidate& added = candidatesNew_[j];
                while (j < candidatesNew_.size() && !(added < candidatesNew_[j])) ++j;  // and its copies
            } else {
                candidatesMerged_.push_back(candidates_[i++]);
                const TriggerCandidate& kept = candidatesMerged_.back();
                while (j < candidatesNew_.size() && !(kept < candidatesNew_[j])) ++j;
            }
        }
        candidates_.swap(candidatesMerged_);
        candidatesNew_.clear();
    }
    // The shapes: a pair counts when a sensor of it overlaps the other (tested from the sensor's
    // side, its layer first in the matrix), as a query from each sensor would find it.
    pairsNext_.clear();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < candidates_.size(); ++k) {
        TriggerCandidate c = candidates_[k];
        const TriggerHot& ha = trigHot_[c.ia];
        const TriggerHot& hb = trigHot_[c.ib];
        if (!ha.sensor && !hb.sensor) continue;
        if (!b2TestOverlap(ha.fat, hb.fat)) continue;
        if (!b2TestOverlap(ha.box, hb.box)) {  // shapes that overlap have overlapping boxes
            c.overlapAB = c.overlapBA = false;
            c.tested = true;
        } else if (!c.tested || ha.movedAt == round || hb.movedAt == round) {
            ++stepStats_.shapeTests;
            // The quick test from the summaries taken where the shapes are now; the exact test
            // (which reads the collider states) only near the boundary.
            if (const int quick = quickOverlap(ha.quick, hb.quick)) {
                c.overlapAB = ha.sensor && quick > 0;
                c.overlapBA = hb.sensor && quick > 0;
            } else {
                const Collider2DState& a = *ha.s;
                const Collider2DState& b = *hb.s;
                const b2Transform& xa = bodyXf(a);
                const b2Transform& xb = bodyXf(b);
                c.overlapAB = ha.sensor && shapesOverlap(a.geometry(), xa, b.geometry(), xb);
                c.overlapBA = hb.sensor && shapesOverlap(b.geometry(), xb, a.geometry(), xa);
            }
            c.tested = true;
        }
        candidates_[kept++] = c;
        if ((c.overlapAB && layersCollide(ha.layer, hb.layer)) || (c.overlapBA && layersCollide(hb.layer, ha.layer))) {
            TriggerPair p;
            p.ka = c.ka, p.kb = c.kb, p.a = ha.owner, p.b = hb.owner;
            pairsNext_.push_back(p);
        }
    }
    candidates_.resize(kept);

    auto emit = [&](PhysicsEvent2D::Kind k, const TriggerPair& p) {
        ++(k == PhysicsEvent2D::Kind::TriggerEnter ? stepStats_.triggerEnters
           : k == PhysicsEvent2D::Kind::TriggerStay ? stepStats_.triggerStays
                                                    : stepStats_.triggerExits);
        PhysicsEvent2D e;
        e.kind = k;
        e.a = p.a;
        e.b = p.b;
        events_.push_back(e);
    };
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < pairsNext_.size()) {
        if (j == pairsNext_.size() || (i < pairs_.size() && pairs_[i] < pairsNext_[j])) {
            emit(PhysicsEvent2D::Kind::TriggerExit, pairs_[i++]);
        } else if (i == pairs_.size() || pairsNext_[j] < pairs_[i]) {
            emit(PhysicsEvent2D::Kind::TriggerEnter, pairsNext_[j++]);
        } else {
            const TriggerPair& p = pairsNext_[j];
            if (Collider2D* a = p.a.get(); a && p.b.get() && wanted(a->state(), p.b.get()->state(), PhysicsEvent2D::Kind::TriggerStay))
                emit(PhysicsEvent2D::Kind::TriggerStay, p);
            ++i, ++j;
        }
    }
    pairs_.swap(pairsNext_);
}

void World2D::collectStays() {
    std::sort(begun_.begin(), begun_.end());
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        if (std::binary_search(begun_.begin(), begun_.end(), c)) continue;
        if (!wanted(*stateOf(c->GetFixtureA()), *stateOf(c->GetFixtureB()), PhysicsEvent2D::Kind::CollisionStay)) continue;
        events_.push_back(collisionEvent(c, PhysicsEvent2D::Kind::CollisionStay));
        ++stepStats_.collisionEvents;
    }
    begun_.clear();
}

void World2D::dispatch() {
    // A callback that leads back here returns at once, since dispatching_ is still being walked.
    if (events_.empty() || dispatchingNow_) return;
    dispatchingNow_ = true;
    dispatching_.swap(events_);  // events raised by the callbacks wait for the next step
    for (const PhysicsEvent2D& e : dispatching_) {
        // Each event goes to both sides, the first collider's side before the second's.
        deliver(e, true);
        deliver(e, false);
    }
    dispatching_.clear();
    dispatchingNow_ = false;
}

void World2D::deliver(const PhysicsEvent2D& e, bool toA) {
    const Ref<Collider2D>& selfRef = toA ? e.a : e.b;
    const Ref<Collider2D>& otherRef = toA ? e.b : e.a;
    Collider2D* self = selfRef.get();
    Collider2D* other = otherRef.get();
    if (!self || !other) return;

    // Only the components whose type has this callback: calling the others would do nothing.
    const int callback = static_cast<int>(e.kind);
    const unsigned bit = 1u << callback;
    GameObject& own = self->gameObject();
    Rigidbody2D* selfBody = self->state().body ? self->state().body->rb : nullptr;
    GameObject* bodyObject = selfBody && &selfBody->gameObject() != &own ? &selfBody->gameObject() : nullptr;
    if (!(own.contactCallbacks() & bit) && !(bodyObject && (bodyObject->contactCallbacks() & bit))) return;
    receivers_.clear();
    if (own.activeInHierarchy())
        for (Component* c : own.components())
            if (c->typeInfo().overridesContactCallback(callback)) receivers_.emplace_back(c);
    if (bodyObject && bodyObject->activeInHierarchy())
        for (Component* c : bodyObject->components())
            if (c->typeInfo().overridesContactCallback(callback)) receivers_.emplace_back(c);
    if (receivers_.empty()) return;

    const bool trigger = isTriggerKind(e.kind);
    Collision2D col;
    if (!trigger) {
        col.collider = other;
        col.otherCollider = self;
        col.rigidbody = other->state().body ? other->state().body->rb : nullptr;
        col.otherRigidbody = selfBody;
        col.relativeVelocity = toA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        ContactPoint2D pts[Collision2D::kMaxContacts];
        for (int i = 0; i < e.pointCount; ++i) {
            pts[i] = e.points[i];
            pts[i].normal = toA ? -e.normal : e.normal;
        }
        col.setContacts(pts, e.pointCount);
    }
    const char* what = callbackName(e.kind);
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        Component* c = receivers_[i].get();
        if (!c) continue;
        other = otherRef.get();
        if (!other || !selfRef.get()) return;  // destroyed by an earlier callback
        if (!c->gameObject().activeInHierarchy()) continue;
        try {
            switch (e.kind) {
                case PhysicsEvent2D::Kind::CollisionEnter: c->onCollisionEnter2D(col); break;
                case PhysicsEvent2D::Kind::CollisionStay: c->onCollisionStay2D(col); break;
                case PhysicsEvent2D::Kind::CollisionExit: c->onCollisionExit2D(col); break;
                case PhysicsEvent2D::Kind::TriggerEnter: c->onTriggerEnter2D(*other); break;
                case PhysicsEvent2D::Kind::TriggerStay: c->onTriggerStay2D(*other); break;
                case PhysicsEvent2D::Kind::TriggerExit: c->onTriggerExit2D(*other); break;
            }
        } catch (const std::exception& ex) {
            Log::error("Exception in " + c->typeName() + "." + what + ": " + ex.what());
        } catch (...) {
            Log::error("Exception in " + c->typeName() + "." + what + ": unknown exception");
        }
    }
}

// Would an event of kind `k` between the two colliders reach anyone: a component with that
// callback on either collider's object or its body's object? Stay events nobody handles are not
// made (they come every step); enter and exit events always are.
bool World2D::wanted(const Collider2DState& a, const Collider2DState& b, PhysicsEvent2D::Kind k) const {
    const unsigned bit = 1u << static_cast<int>(k);
    auto handles = [&](const Collider2DState& s) {
        if (!s.object) return false;
        if (s.object->contactCallbacks() & bit) return true;
        Rigidbody2D* rb = s.body ? s.body->rb : nullptr;
        return rb && &rb->gameObject() != s.object && (rb->gameObject().contactCallbacks() & bit);
    };
    return handles(a) || handles(b);
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {
b2AABB queryBox(const b2Shape& shape, const b2Transform& xf) {
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    if (shape.GetType() == b2Shape::e_polygon) {  // the query's own skin is left out
        b2Vec2 skin(shape.m_radius, shape.m_radius);
        box.lowerBound += skin;
        box.upperBound -= skin;
    }
    return box;
}
}  // namespace

int World2D::overlapShape(const b2Shape& shape, const b2Transform& xf, std::int32_t mask,
                          std::vector<Collider2D*>* out, Collider2D** first) {
    syncAll();
    const b2AABB box = queryBox(shape, xf);
    const bool axisAligned = shape.GetType() == b2Shape::e_polygon && xf.q.s == 0 && xf.q.c == 1;
    return countOverlaps(
        *queryTree_, box, mask, settings_.queriesHitTriggers,
        [&](const Collider2DState& s) {
            return axisAligned ? boxOverlaps(box, s) : shapesOverlap(shape, xf, s.geometry(), bodyXf(s));
        },
        out, first);
}

int World2D::overlapPoint(Vec2 p, std::int32_t mask, std::vector<Collider2D*>* out, Collider2D** first) {
    syncAll();
    b2AABB box;
    box.lowerBound = toB2(p);
    box.upperBound = toB2(p);
    return countOverlaps(
        *queryTree_, box, mask, settings_.queriesHitTriggers,
        [&](const Collider2DState& s) { return s.geometry().TestPoint(bodyXf(s), toB2(p)); }, out, first);
}

namespace {

struct CastHit {
    float t = 0;
    Vec2 point, normal;
};

// Where a circle of radius r swept from o along the unit direction d (up to `len`) first touches a
// collider. `startInside` decides whether a shape already touching the start counts (at t = 0).
bool castShape(const Collider2DState& s, Vec2 o, float r, Vec2 d, float len, bool startInside, CastHit& hit) {
    const b2Transform& xf = bodyXf(s);
    if (s.circle) {
        const auto& cs = s.circleShape;
        Vec2 c = fromB2(b2Mul(xf, cs.m_p));
        float R = cs.m_radius;
        Vec2 m = o - c;
        float dist = m.length();
        if (dist <= R + r) {
            if (!startInside) return false;
            hit.t = 0;
            hit.point = dist > R ? c + m * (R / dist) : o;
            hit.normal = -d;
            return true;
        }
        if (len <= 0) return false;
        float b = Vec2::dot(m, d), cc = Vec2::dot(m, m) - (R + r) * (R + r);
        if (b > 0) return false;  // moving away
        float disc = b * b - cc;
        if (disc < 0) return false;
        float t = std::max(0.0f, -b - std::sqrt(disc));
        if (t > len) return false;
        Vec2 centre = o + d * t;
        Vec2 n = (centre - c).normalized();
        hit.t = t;
        hit.normal = n;
        hit.point = c + n * R;
        return true;
    }
    const auto& ps = s.polygonShape;
    const int n = ps.m_count;
    Vec2 v[b2_maxPolygonVertices], nn[b2_maxPolygonVertices];
    for (int i = 0; i < n; ++i) {
        v[i] = fromB2(b2Mul(xf, ps.m_vertices[i]));
        nn[i] = fromB2(b2Mul(xf.q, ps.m_normals[i]));
    }
    // Distance from the start to the polygon.
    float maxSep = -1e30f;
    for (int i = 0; i < n; ++i) maxSep = std::max(maxSep, Vec2::dot(nn[i], o - v[i]));
    Vec2 closest = o;
    float dist = 0;
    if (maxSep > 0) {
        dist = 1e30f;
        for (int i = 0; i < n; ++i) {
            Vec2 a = v[i], e = v[(i + 1) % n] - a;
            float s = math::clamp01(Vec2::dot(o - a, e) / std::max(Vec2::dot(e, e), 1e-20f));
            Vec2 q = a + e * s;
            float l = (o - q).length();
            if (l < dist) dist = l, closest = q;
        }
    }
    if (dist <= r) {
        if (!startInside) return false;
        hit.t = 0;
        hit.point = closest;
        hit.normal = -d;
        return true;
    }
    if (len <= 0) return false;
    float best = 1e30f;
    for (int i = 0; i < n; ++i) {  // faces pushed out by r
        float denom = Vec2::dot(nn[i], d);
        if (denom >= 0) continue;
        float t = (r - Vec2::dot(nn[i], o - v[i])) / denom;
        if (t < 0 || t >= best) continue;
        Vec2 x = o + d * t - nn[i] * r;
        Vec2 a = v[i], e = v[(i + 1) % n] - a;
        float s = Vec2::dot(x - a, e) / std::max(Vec2::dot(e, e), 1e-20f);
        if (s < -1e-5f || s > 1 + 1e-5f) continue;
        best = t;
        hit.normal = nn[i];
        hit.point = x;
    }
    if (r > 0) {  // the rounded corners
        for (int i = 0; i < n; ++i) {
            Vec2 m = o - v[i];
            float b = Vec2::dot(m, d), cc = Vec2::dot(m, m) - r * r;
            if (b > 0) continue;
            float disc = b * b - cc;
            if (disc < 0) continue;
            float t = std::max(0.0f, -b - std::sqrt(disc));
            if (t >= best) continue;
            best = t;
            hit.normal = (o + d * t - v[i]).normalized();
            hit.point = v[i];
        }
    }
    if (best > len) return false;
    hit.t = best;
    return true;
}

}  // namespace

int World2D::cast(Vec2 origin, float radius, Vec2 direction, float distance, std::int32_t mask,
                  std::vector<RaycastHit2D>* out, RaycastHit2D* best) {
    if (!finite(origin) || !finite(direction) || std::isnan(distance) || !finite(radius) || radius < 0) {
        Log::error("Physics2D: a cast with a non-finite origin, direction or distance, or a negative radius, is refused");
        return 0;
    }
    syncAll();
    Vec2 d = direction.normalized();
    float len = std::min(std::max(distance, 0.0f), Physics2D::kMaxCastDistance);
    if (d == Vec2{}) len = 0;
    Vec2 end = origin + d * len;
    b2AABB box;
    box.lowerBound = b2Vec2(std::min(origin.x, end.x) - radius, std::min(origin.y, end.y) - radius);
    box.upperBound = b2Vec2(std::max(origin.x, end.x) + radius, std::max(origin.y, end.y) + radius);
    const bool triggers = settings_.queriesHitTriggers;
    const bool startInside = settings_.queriesStartInColliders;
    const auto umask = static_cast<std::uint32_t>(mask);
    int count = 0;
    float bestT = 1e30f;
    std::uint64_t bestId = 0;
    std::size_t base = out ? out->size() : 0;
    queryAABB(*queryTree_, box, [&](Collider2DState* s) {
        if (!((umask >> (static_cast<unsigned>(s->object->layer()) & 31u)) & 1u)) return true;
        if (s->trigger && !triggers) return true;
        CastHit h;
        if (!castShape(*s, origin, radius, d, len, startInside, h)) return true;
        RaycastHit2D r;
        r.collider = s->owner;
        r.point = h.point;
        r.normal = h.normal;
        r.centroid = origin + d * h.t;
        r.distance = h.t;
        r.fraction = len > 0 ? h.t / len : 0;
        ++count;
        if (out) {
            out->push_back(r);
        } else if (best && (h.t < bestT || (h.t == bestT && s->id < bestId))) {
            bestT = h.t;
            bestId = s->id;
            *best = r;
        }
        return true;
    });
    if (out) {
        std::sort(out->begin() + static_cast<std::ptrdiff_t>(base), out->end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
            if (x.distance != y.distance) return x.distance < y.distance;
            return x.collider.get()->state().id < y.collider.get()->state().id;
        });
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Picking one object in an area

// The box of a collider's shape where its body is: the corners of its vertices, or of its circle;
// the very box boxOverlaps starts from.
void shapeBox(const Collider2DState& s, b2Vec2& lo, b2Vec2& hi) {
    const b2Transform& xf = bodyXf(s);
    if (s.circle) {
        const auto& cs = s.circleShape;
        const b2Vec2 c = b2Mul(xf, cs.m_p);
        const b2Vec2 r(cs.m_radius, cs.m_radius);
        lo = c - r;
        hi = c + r;
        return;
    }
    const auto& ps = s.polygonShape;
    lo.Set(b2_maxFloat, b2_maxFloat);
    hi.Set(-b2_maxFloat, -b2_maxFloat);
    for (int i = 0; i < ps.m_count; ++i) {
        const b2Vec2 v = b2Mul(xf, ps.m_vertices[i]);
        lo = b2Min(lo, v);
        hi = b2Max(hi, v);
    }
}

namespace {

// Squared distance between positions; one that is not a number is farther than any other.
float pickDistanceSq(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    float r = d.x * d.x + d.y * d.y + d.z * d.z;
    return std::isnan(r) ? INFINITY : r;
}


// A collider reaching farther than this from its object's x is looked at by every pick of its
// tag rather than widening every pick's window.
constexpr float kWideReach = 2.0f;

}  // namespace

void World2D::buildPicks() {
    for (PickBucket& b : pickBuckets_) {
        b.sorted.clear();
        b.loose.clear();
        b.reachLeft = b.reachRight = 0;
    }
    PickBucket* last = nullptr;
    for (Body2DState* b : bodies_) {
        if (!b->body->IsEnabled()) continue;
        for (Collider2DState* s : b->colliders) {
            if (!s->shaped) continue;
            const std::string& tag = s->object->tag();
            if (!last || last->tag != tag) {
                last = nullptr;
                for (PickBucket& k : pickBuckets_)
                    if (k.tag == tag) last = &k;
                if (!last) {
                    pickBuckets_.emplace_back().tag = tag;
                    last = &pickBuckets_.back();
                }
            }
            PickEntry e;
            e.x = s->object->transform().position().x;
            e.s = s;
            shapeBox(*s, e.lo, e.hi);
            float left = e.x - e.lo.x, right = e.hi.x - e.x;
            if (std::isfinite(e.x) && left <= kWideReach && right <= kWideReach) {
                last->sorted.push_back(e);
                last->reachLeft = std::max(last->reachLeft, left);
                last->reachRight = std::max(last->reachRight, right);
            } else {
                last->loose.push_back(e);  // also a NaN reach (a far-off or broken shape)
            }
        }
    }
    for (PickBucket& b : pickBuckets_)
        std::sort(b.sorted.begin(), b.sorted.end(), [](const PickEntry& p, const PickEntry& q) { return p.x < q.x; });
    picksValid_ = true;
    pickChanges_ = Transform::changeCount();
    pickTags_ = GameObject::tagChangeCount();
    ++pickStats_.rebuilds;
}

// What walking overlapShape's results in their order gives: the first accepted object at the
// least (greatest) distance.
GameObject* World2D::pickByFullQuery(const b2Shape& shape, const b2Transform& xf, const Vec3& from, std::string_view tag,
                                     const ObjectTest& accept, std::int32_t mask, bool farthest) {
    ++pickStats_.fullQueries;
    pickScratch_.clear();
    overlapShape(shape, xf, mask, &pickScratch_, nullptr);
    GameObject* best = nullptr;
    float bestD = 0;
    for (Collider2D* c : pickScratch_) {
        GameObject* go = &c->gameObject();
        if (go == best || !go->compareTag(tag)) continue;
        float d = pickDistanceSq(go->transform().position(), from);
        if (best && !(farthest ? d > bestD : d < bestD)) continue;
        if (!accept(*go)) continue;
        best = go;
        bestD = d;
    }
    return best;
}

// The same answer without the full query: the tag's colliders sorted by their object's x are
// walked outwards from from.x within the x window where a collider can reach the box, each tested
// exactly as overlapShape tests it; the nearest pick stops once |dx|^2 alone exceeds the best
// distance (no later object can come nearer or equal). Only when two objects share the best
// distance does the order of overlapShape's results decide, and then that query is made.
GameObject* World2D::pickInArea(const b2Shape& shape, const b2Transform& xf, const Vec3& from, std::string_view tag,
                                const ObjectTest& accept, std::int32_t mask, bool farthest) {
    ++pickStats_.picks;
    syncAll();
    if (!std::isfinite(from.x)) return pickByFullQuery(shape, xf, from, tag, accept, mask, farthest);
    if (!picksValid_ || pickChanges_ != Transform::changeCount() || pickTags_ != GameObject::tagChangeCount())
        buildPicks();
    const PickBucket* bucket = nullptr;
    for (const PickBucket& k : pickBuckets_)
        if (k.tag == tag) bucket = &k;
    if (!bucket) return nullptr;  // no object of this tag has a collider in the world

    const b2AABB box = queryBox(shape, xf);
    const float margin = 1e-3f + 1e-5f * std::max(std::fabs(box.lowerBound.x), std::fabs(box.upperBound.x));
    const bool triggers = settings_.queriesHitTriggers;
    const auto umask = static_cast<std::uint32_t>(mask);
    GameObject* best = nullptr;
    float bestD = 0;
    bool tied = false;
    // An entry whose box is clearly apart from the query's is one boxOverlaps refuses: passed over
    // without reading its collider (nothing moved or changed shape since the lists were built).
    const float apart = margin + 1e-5f * std::max(std::fabs(box.lowerBound.y), std::fabs(box.upperBound.y));
    auto consider = [&](const PickEntry& e) {
        if (e.hi.x < box.lowerBound.x - apart || e.lo.x > box.upperBound.x + apart || e.hi.y < box.lowerBound.y - apart ||
            e.lo.y > box.upperBound.y + apart)
            return;
        const Collider2DState& s = *e.s;
        if (!((umask >> (static_cast<unsigned>(s.object->layer()) & 31u)) & 1u)) return;
        if (s.trigger && !triggers) return;
        if (!boxOverlaps(box, s)) return;
        GameObject* go = s.object;
        if (go == best) return;
        float d = pickDistanceSq(go->transform().position(), from);
        if (best) {
            const bool better = farthest ? d > bestD : d < bestD;
            if (!better) {
                if (d == bestD && !tied && accept(*go)) tied = true;
                return;
            }
        }
        if (!accept(*go)) return;
        best = go;
        bestD = d;
        tied = false;
    };
    for (const PickEntry& e : bucket->loose) consider(e);

    const std::vector<PickEntry>& v = bucket->sorted;
    const float lo = box.lowerBound.x - bucket->reachRight - margin;
    const float hi = box.upperBound.x + bucket->reachLeft + margin;
    auto byX = [](const PickEntry& p, float x) { return p.x < x; };
    std::size_t i = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), lo, byX) - v.begin());
    std::size_t end = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), std::nextafter(hi, INFINITY), byX) - v.begin());
    if (farthest || !(from.x >= lo && from.x <= hi)) {
        for (; i < end; ++i) consider(v[i]);  // every object in the window
    } else {
        // Outwards from from.x in order of |dx|: [i, left) on the left, [right, end) on the right.
        std::size_t left = static_cast<std::size_t>(std::lower_bound(v.begin() + static_cast<std::ptrdiff_t>(i),
                                                                     v.begin() + static_cast<std::ptrdiff_t>(end), from.x, byX) -
                                                    v.begin());
        std::size_t right = left;
        while (left > i || right < end) {
            const float dl = left > i ? from.x - v[left - 1].x : INFINITY;
            const float dr = right < end ? v[right].x - from.x : INFINITY;
            const bool takeLeft = dl <= dr;
            const float dx = takeLeft ? dl : dr;
            if (best && dx * dx > bestD) break;
            consider(takeLeft ? v[--left] : v[right++]);
        }
    }
    if (tied) return pickByFullQuery(shape, xf, from, tag, accept, mask, farthest);
    return best;
}

std::size_t World2D::bodyCount() {
    // Waiting colliders may still create or delete static bodies, and those count too.
    flushPending();
    return bodies_.size();
}

std::size_t World2D::colliderCount() {
    flushPending();
    std::size_t n = 0;
    for (Body2DState* b : bodies_)
        for (Collider2DState* c : b->colliders)
            if (c->shaped) ++n;
    return n;
}

}  // namespace eng::detail
