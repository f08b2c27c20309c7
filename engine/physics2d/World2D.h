#pragma once
// Private to engine/physics2d: the Box2D world behind Physics2D, Rigidbody2D and the colliders.
// This is the area's one adapter header; it is not installed for game code.
//
// Bookkeeping: every b2Body has a Body2DState (a Rigidbody2D's body, or the static body of a
// collider that has no Rigidbody2D above it); every collider component has a Collider2DState with
// its b2Fixture (null while the collider is not in the world or its shape is degenerate). Colliders
// are bound to bodies lazily: enabling a collider or a Rigidbody2D queues the colliders concerned,
// and the queue is flushed before any query, step or Rigidbody2D call that depends on it.
//
// Transforms: each state watches its transform (the local values of a root object, the world
// values of a child) and compares them with what the world last saw; a change teleports the body
// or rebuilds the fixture. Everything here runs on the main thread and never inside b2World::Step
// except the contact callbacks, which only queue events.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace eng::detail {

// x' = a x + b y + tx;  y' = c x + d y + ty  (the x-y part of a transform's local-to-world map).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    bool operator==(const Affine2&) const = default;
};

struct Pose2 {
    Vec2 p;
    float angle = 0;  // radians
};

// Watches one transform for changes made by code: the local values and parents of the chain from
// the transform up to `stop` (exclusive; null: up to the root). Checking costs a few compares per
// level; the world placement is recomputed only when something in the chain changed.
struct TransformWatch {
    struct Link {
        const Transform* t = nullptr;
        const Transform* parent = nullptr;
        Vec3 localPosition;
        Quat localRotation;
        Vec3 localScale;
    };
    enum class Change : std::uint8_t { None, Moved, Reparented };

    std::vector<Link> chain;
    bool valid = false;
    Affine2 world;

    Change check() const {
        if (!valid) return Change::Moved;
        Change c = Change::None;
        for (const Link& l : chain) {
            if (l.t->parent() != l.parent) return Change::Reparented;
            if (c == Change::None && !(l.t->localPosition() == l.localPosition && l.t->localRotation() == l.localRotation &&
                                       l.t->localScale() == l.localScale))
                c = Change::Moved;
        }
        return c;
    }
    // Takes the chain and the world placement again; true when the placement changed.
    bool take(const Transform& t, const Transform* stop);
};
struct Body2DState;

inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// The per-query change checks read these packed copies (one array pass each) rather than walking
// the states: a body's root-level transform values, and each collider's fields.
struct BodyHot {
    const Transform* root = nullptr;  // the body's transform when it is a root object; else null
    Vec3 localPosition;               // (and its full watch decides)
    Quat localRotation;
    Vec3 localScale;
};

struct ColliderHot {
    const Collider2D* c = nullptr;
    Collider2DState* s = nullptr;
    bool onBodyObject = true;
    bool trigger = false;
    Vec2 offset;
    float friction = 0, bounciness = 0;
    Collider2DShape shape;
};

struct Collider2DState {
    Collider2D* owner = nullptr;
    Transform* transform = nullptr;  // the owner's (set while live)
    GameObject* object = nullptr;
    std::uint64_t id = 0;           // stable for the component's lifetime (orders trigger pairs)
    Body2DState* body = nullptr;
    // The shape in its body's space, while the collider is in the world (`shaped`): the queries,
    // trigger pairs and picks read it. Box2D holds a fixture of it (`fixture`) only where a
    // contact can come of it (see World2D::wantsFixture).
    bool shaped = false;
    bool circle = false;
    // Trigger tracking (beside `shaped`: the trigger pass reads these of every fixture each step):
    // this fixture's box in one of the world's two trigger trees (sensors, the rest), its entry in
    // the world's packed list of what the pass reads (`trigSlot`), and the flag it was made with.
    bool trigSensor = false;
    bool trigger = false;
    int trigProxy = -1;
    std::uint32_t trigSlot = 0;
    b2Transform trigXf;  // its body's transform at the last tracking
    b2PolygonShape polygonShape;
    b2CircleShape circleShape;
    b2Fixture* fixture = nullptr;
    int queryProxy = -1;            // in the world's query tree (while shaped and its body is enabled)
    const b2Shape& geometry() const {
        return circle ? static_cast<const b2Shape&>(circleShape) : static_cast<const b2Shape&>(polygonShape);
    }
    bool live = false;              // between onEnable and onDisable
    bool pending = false;           // queued for (re)binding
    bool ownsBody = false;          // `body` is the static body of this object's bare colliders
    TransformWatch watch;           // for a collider on another object than its body's: the chain up to the body's object
    std::size_t hotIndex = kNoIndex;  // in World2D::colHot_ while bound
    bool dirty = false;               // changed through a setter: synced before the next query
    // What the current fixture was built from.
    Affine2 key;                    // collider-object space -> body space
    Collider2DShape shape;  // and `trigger` above
    float friction = 0, bounciness = 0;
    bool built = false;
    int layer = 0;
};

struct Body2DState {
    b2Body* body = nullptr;
    Rigidbody2D* rb = nullptr;      // null: the static body of an object's bare colliders
    Transform* transform = nullptr;
    TransformWatch watch;
    Pose2 pose;                     // the rigid part of watch.world
    std::vector<Collider2DState*> colliders;
    std::vector<Collider2DState*> shapes;  // its shaped colliders, oldest shape first
    std::size_t index = 0;          // in World2D::bodies_
    bool massDirty = false;
    bool recheck = false;           // moved since its colliders were last checked
    b2Transform lastXf;             // the body's Box2D transform after the last sync or write-back
    b2Vec2 frozenPosition;          // for position constraints, taken before the step
    // Taken before a step for a body Box2D may move: awake, its centre of mass and angle.
    bool awakeBefore = false;
    b2Vec2 centreBefore;
    float angleBefore = 0;
};

struct PhysicsEvent2D {
    enum class Kind : std::uint8_t { CollisionEnter, CollisionStay, CollisionExit, TriggerEnter, TriggerStay, TriggerExit };
    Kind kind = Kind::CollisionEnter;
    Ref<Collider2D> a, b;
    Vec2 velocityA, velocityB;
    Vec2 normal;  // from a towards b
    ContactPoint2D points[Collision2D::kMaxContacts]{};
    int pointCount = 0;
};

// What the trigger pairs' quick test needs of a shape where its body is: a circle's centre (`lo`)
// and radius (`hi.x`), or the corners of a box along the axes on an unturned body; other shapes
// always go to the exact test.
struct QuickShape {
    enum Kind : std::uint8_t { Other, Circle, Box };
    Kind kind = Other;
    b2Vec2 lo{0, 0}, hi{0, 0};
};
QuickShape quickShape(const b2Shape& shape, const b2Transform& xf);
int quickOverlap(const QuickShape& a, const QuickShape& b);

// What the trigger pass reads of a fixture in the trigger trees, packed side by side (the pass
// visits every candidate pair each step; the collider states are large and far apart).
struct TriggerHot {
    b2AABB box;                  // its box at the last tracking (before fattening)
    b2AABB fat;                  // its fat box in its trigger tree
    QuickShape quick;            // its shape there, for the quick test
    std::uint64_t movedAt = 0;   // the tracking round in which it last moved, came or changed
    Collider2DState* s = nullptr;  // null once the fixture left the trigger trees
    const Body2DState* body = nullptr;
    std::uint64_t id = 0;
    Ref<Collider2D> owner;
    int layer = 0;
    bool sensor = false;
};

// A sensor and another fixture whose boxes in the trigger trees overlap: the pairs whose shapes are
// tested each step (again only when one of them moved). `a` (entry `ia` of the packed list) has the
// lower id.
struct TriggerCandidate {
    std::uint64_t ka = 0, kb = 0;
    std::uint32_t ia = 0, ib = 0;
    bool tested = false;
    bool overlapAB = false, overlapBA = false;  // the shape test from a's side (when a is a sensor), from b's
    bool operator<(const TriggerCandidate& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
};

struct TriggerPair {
    std::uint64_t ka = 0, kb = 0;  // ka < kb
    Ref<Collider2D> a, b;
    bool operator<(const TriggerPair& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
    bool sameAs(const TriggerPair& o) const { return ka == o.ka && kb == o.kb; }
};

// The picking queries' lists: per tag, the colliders in the world sorted by their object's x.
struct PickEntry {
    float x = 0;  // the object's world position x when the lists were built
    b2Vec2 lo{0, 0}, hi{0, 0};  // the corners of the collider's box then (vertices, or the circle)
    Collider2DState* s = nullptr;
};
struct PickBucket {
    std::string tag;
    std::vector<PickEntry> sorted;  // by x
    std::vector<PickEntry> loose;   // wide colliders and positions that are not finite: always looked at
    float reachLeft = 0, reachRight = 0;  // how far a sorted entry's collider reaches left and right of its x
};

struct Settings2D {
    Vec2 gravity{0, -9.81f};
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    int velocityIterations = 8;
    int positionIterations = 3;
    std::array<std::uint32_t, 32> masks{};
    Settings2D() { masks.fill(0xffffffffu); }
};

class World2D {
public:
    static World2D& get();

    Settings2D& settings() { return settings_; }
    void applyGravity();
    void refilterAll();
    bool layersCollide(int a, int b) const { return (settings_.masks[static_cast<unsigned>(a) & 31u] >> (static_cast<unsigned>(b) & 31u)) & 1u; }

    // Components.
    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    void colliderEnabled(Collider2D& c);
    void colliderDisabled(Collider2D& c);
    void forget(Collider2DState& s);  // the component is being deleted
    // Flushes pending bindings and syncs one body with its transform (for Rigidbody2D calls).
    void prepare(Body2DState& b);
    void applyMass(Body2DState& b);
    void applyBodySettings(Rigidbody2D& rb);
    void setBodyType(Body2DState& b, b2BodyType type);

    // For the tests that hold the world to its former behaviour: with `on` (set while the world is
    // empty) every shape also gets a Box2D fixture, as all did before; `listBoth` gives what an
    // area query of `box` visits in the world's query tree and in Box2D's broad phase, in order.
    void setEveryShapeInBox2D(bool on) { everyShapeInBox2D_ = on; }
    void listBoth(const b2AABB& box, std::vector<const Collider2DState*>& ours, std::vector<const Collider2DState*>& box2d);
    bool solidsInBox2D() const { return solidsInBox2D_; }

    // The world.
    void flushPending();
    // Pushes code changes to the world: moved transforms and colliders changed through their
    // setters; with `full` (before a step, and Physics2D::syncTransforms) also collider fields
    // written directly and layer changes (queries read layers directly).
    void syncAll(bool full = false);
    void markDirty(Collider2DState& s);
    void syncOne(Collider2DState& s);  // syncAll, and this collider's fields
    void step(float dt);
    void reset();

    // Queries (sync first). `out` may be null (first result only, in `first`).
    int overlapShape(const b2Shape& shape, const b2Transform& xf, std::int32_t mask, std::vector<Collider2D*>* out,
                     Collider2D** first);
    int overlapPoint(Vec2 p, std::int32_t mask, std::vector<Collider2D*>* out, Collider2D** first);
    int cast(Vec2 origin, float radius, Vec2 direction, float distance, std::int32_t mask,
             std::vector<RaycastHit2D>* out, RaycastHit2D* best);

    // The nearest (or farthest) object tagged `tag` with a collider that overlapShape lists for the
    // axis-aligned box `shape` at `xf`, and that `accept` takes (see Physics2D::nearestInArea).
    GameObject* pickInArea(const b2Shape& shape, const b2Transform& xf, const Vec3& from, std::string_view tag,
                           const ObjectTest& accept, std::int32_t mask, bool farthest);
    const Physics2D::PickStats& pickStats() const { return pickStats_; }
    const Physics2D::StepStats& stepStats() const { return stepStats_; }

    std::size_t bodyCount();
    std::size_t colliderCount();

    // Box2D callbacks (inside Step, or inside fixture/body removal).
    void onBeginContact(b2Contact* c);
    void onEndContact(b2Contact* c);

    static Collider2DState* stateOf(const b2Fixture* f) {
        return reinterpret_cast<Collider2DState*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }

private:
    World2D();
    void makeWorld();
    Body2DState* newBody(Transform& t, Rigidbody2D* rb);
    void deleteBody(Body2DState* b);
    Body2DState* nearestBody(Collider2D& c);
    void bind(Collider2DState& s, Body2DState* target);
    void unbind(Collider2DState& s);
    void destroyFixture(Collider2DState& s);
    void rebuildFixture(Collider2DState& s, const Affine2& key);
    // Box2D's fixtures: which shapes have one, and making or removing it.
    bool wantsFixture(const Collider2DState& s) const {
        return s.shaped && (everyShapeInBox2D_ || (!s.trigger && (solidsInBox2D_ || s.body->body->GetType() == b2_dynamicBody)));
    }
    void addBox2DFixture(Collider2DState& s);
    void removeBox2DFixture(Collider2DState& s);
    void updateBox2DFixtures();
    // The query tree, kept as Box2D's broad phase keeps its tree (see World2D.cpp).
    void treeCreate(Collider2DState& s, const b2Transform& xf);
    void treeDestroy(Collider2DState& s);
    void treeSync(Body2DState& b, const b2Transform& xf1, const b2Transform& xf2);
    void setBodyTransform(Body2DState& b, const b2Vec2& p, float angle);
    void takeBeforeStep();
    void syncTreeAfterStep();
    void markPending(Collider2DState& s);
    bool refreshBodyPose(Body2DState& b);
    void snapBody(Body2DState& b);
    void syncBody(Body2DState& b);
    void setLayer(Collider2DState& s, int layer);  // with the fixture's filter and the trigger pass's copy
    void syncCollider(Body2DState& b, Collider2DState& s, bool bodyMoved);
    void dropHot(Collider2DState& s);
    void applyDirtyMasses();
    void writeBack();
    void trackTriggers();
    void dropTriggerProxy(Collider2DState& s);
    b2DynamicTree& triggerTree(const Collider2DState& s) { return s.trigSensor ? *sensorTree_ : *otherTree_; }
    void collectStays();
    void dispatch();
    void deliver(const PhysicsEvent2D& e, bool toA);
    bool wanted(const Collider2DState& a, const Collider2DState& b, PhysicsEvent2D::Kind k) const;
    void invalidatePicks() { picksValid_ = false; }
    void buildPicks();
    GameObject* pickByFullQuery(const b2Shape& shape, const b2Transform& xf, const Vec3& from, std::string_view tag,
                                const ObjectTest& accept, std::int32_t mask, bool farthest);

    Settings2D settings_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<b2ContactListener> listener_;
    std::unique_ptr<b2ContactFilter> filter_;
    std::vector<Body2DState*> bodies_;
    std::vector<BodyHot> hot_;  // parallel to bodies_
    std::vector<ColliderHot> colHot_;
    std::vector<Collider2DState*> childColliders_;  // bound colliders on another object than their body's
    std::vector<Body2DState*> moved_;
    std::vector<Collider2DState*> dirty_;
    std::vector<Collider2DState*> pending_, pendingScratch_;
    std::vector<Collider2DState*> rebind_;
    bool massDirty_ = false;
    std::vector<PhysicsEvent2D> events_, dispatching_;
    std::vector<b2Contact*> begun_;
    std::vector<TriggerPair> pairs_, pairsNext_;
    // The queries' broad phase: every shape of an enabled body, in a tree of our own that goes
    // through the very operations Box2D's broad phase would with every shape a fixture, so the
    // queries visit colliders in the order they did when Box2D answered them.
    std::unique_ptr<b2DynamicTree> queryTree_;
    // Box2D holds fixtures only where contacts can come: the solid shapes of dynamic bodies, and
    // every solid shape while some enabled dynamic body has one (a contact needs a dynamic body,
    // and trigger pairs are the world's own). `fixturesDirty_`: look again before the next step.
    bool solidsInBox2D_ = false;
    bool fixturesDirty_ = false;
    bool everyShapeInBox2D_ = false;
    // Trigger tracking's own broad phase: every fixture's box (Box2D's dynamic tree, fattened as
    // Box2D fattens its own; a proxy's data is the fixture's entry in trigHot_), the candidate pairs
    // kept from step to step in key order, and the fixtures' packed entries.
    std::unique_ptr<b2DynamicTree> sensorTree_, otherTree_;
    std::vector<TriggerCandidate> candidates_, candidatesNew_, candidatesMerged_;
    std::vector<TriggerHot> trigHot_;
    std::vector<std::uint32_t> trigFree_;  // entries of trigHot_ free for the next fixture
    std::vector<std::uint32_t> trigLeft_;  // entries of fixtures that left since the last tracking
    std::vector<Collider2DState*> trigSearch_;
    std::uint64_t trigRound_ = 0;
    std::vector<Ref<Component>> receivers_;
    bool dispatchingNow_ = false;
    // Transform::changeCount() when syncAll last found the world in step with every transform.
    std::uint64_t syncedChanges_ = ~std::uint64_t{0};
    // The picking lists hold while nothing was bound, rebuilt, unbound, moved or stepped in the
    // world, no transform changed and no tag was set since they were built.
    std::vector<PickBucket> pickBuckets_;
    bool picksValid_ = false;
    std::uint64_t pickChanges_ = 0, pickTags_ = 0;
    std::vector<Collider2D*> pickScratch_;
    Physics2D::PickStats pickStats_;
    Physics2D::StepStats stepStats_;
};

// Whether two convex shapes overlap, the polygon skin Box2D keeps for stacking left out (touching
// counts): the exact test of the queries and trigger pairs. triggerShapesOverlap gives the same
// answer, quicker for boxes along the axes and circles that are clearly apart or overlapping.
bool shapesOverlap(const b2Shape& sa, const b2Transform& xa, const b2Shape& sb, const b2Transform& xb);
bool triggerShapesOverlap(const b2Shape& sa, const b2Transform& xa, const b2Shape& sb, const b2Transform& xb);

// The box of a shaped collider's shape where its body is (the corners of its vertices, or of its
// circle): what the pick lists keep and Collider2D::bounds gives.
void shapeBox(const Collider2DState& s, b2Vec2& lo, b2Vec2& hi);

// The Box2D body type of a rigidbody type.
b2BodyType toB2(RigidbodyType2D t);

}  // namespace eng::detail
