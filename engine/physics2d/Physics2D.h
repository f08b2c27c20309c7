#pragma once
// The 2D physics world (Box2D 2.4) and its queries. Main thread only.
//
// Stepping: once per fixed step, right after fixedUpdate (an Engine AfterFixedUpdate hook, installed
// on first use), the world steps by Time::fixedDeltaTime(). Before the step, and before every query,
// transforms moved by code are pushed to the world, so a query made right after moving an object
// sees it where it now is (for collider fields, see Collider2D.h). After the step, dynamic and
// moving kinematic bodies write their position and rotation back to their transforms.
//
// Callbacks, delivered after the step (queued during it), in the order they arose:
//   onCollisionEnter2D/Stay2D/Exit2D(const Collision2D&) for touching non-trigger colliders (as Box2D
//     reports them: at least one dynamic body, layers allowed by the collision matrix);
//   onTriggerEnter2D/Stay2D/Exit2D(Collider2D& other) for overlaps involving a trigger collider. The
//     engine tracks these itself from step to step, whatever the body kinds (kinematic against
//     kinematic, static against kinematic, colliders without bodies moved by hand): a pair enters on
//     the first step it overlaps, stays while it does, and exits on the first step it does not
//     (also when one of them is disabled). Colliders of one body never pair with each other.
// Each event goes to every component of the collider's object, and of its Rigidbody2D's object when
// that is another object, enabled or not, while the object is active. Objects or colliders
// destroyed meanwhile (also by an earlier callback of the same batch) are skipped; an event whose
// other collider has been destroyed is not delivered. Exceptions thrown by a callback are logged.
// Contacts ended outside the step (a collider disabled, a body type switched) are reported after
// the next step.
//
// Queries: layer masks have bit n for layer n; the default mask is every layer but 2 ("Ignore
// Raycast"). Triggers are included while queriesHitTriggers() (the default). Shapes are tested
// exactly (a circle whose bounding box overlaps the area but whose shape does not is not a result),
// one result per collider. The "All" forms return a new vector, or fill the caller's vector (cleared
// first) and return the count, so a steady caller allocates nothing. Casts return hits sorted by
// distance; with queriesStartInColliders() (the default) a collider that already overlaps the start
// is hit at distance 0 with the normal against the direction. A zero direction makes a ray a point
// query. A distance of kInfinity (or larger) reaches 100 km.
//
// Engine::reset empties the world and restores the default settings.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace eng {

struct RaycastHit2D {
    Ref<Collider2D> collider;  // empty: no hit (or the collider has been destroyed since)
    Vec2 point;                // where the cast touches the collider
    Vec2 normal;               // the collider's surface normal there
    Vec2 centroid;             // the cast circle's centre at the hit (the point, for rays)
    float distance = 0;
    float fraction = 0;        // distance / the cast's length

    explicit operator bool() const { return collider.get() != nullptr; }
    Rigidbody2D* rigidbody() const;
    GameObject* gameObject() const;
    Transform* transform() const;
};

// A borrowed test of an object for the picking queries below: any callable taking a
// `const GameObject&` and returning bool, which must outlive the call (a lambda written in the
// call does). An empty test takes every object.
class ObjectTest {
public:
    ObjectTest() = default;
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, ObjectTest>)
    ObjectTest(F&& f)  // NOLINT: converts from any callable, as a function parameter would
        : obj_(const_cast<void*>(static_cast<const void*>(&f))),
          fn_([](void* o, const GameObject& g) { return static_cast<bool>((*static_cast<std::remove_reference_t<F>*>(o))(g)); }) {}
    bool operator()(const GameObject& g) const { return !fn_ || fn_(obj_, g); }

private:
    void* obj_ = nullptr;
    bool (*fn_)(void*, const GameObject&) = nullptr;
};

class Physics2D {
public:
    static constexpr float kInfinity = 1e30f;
    static constexpr float kMaxCastDistance = 100000.0f;
    static constexpr std::int32_t kAllLayers = -1;
    static constexpr std::int32_t kDefaultRaycastLayers = ~(1 << 2);

    // ---- settings ----
    static Vec2 gravity();
    static void setGravity(Vec2 g);
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);
    static bool queriesStartInColliders();
    static void setQueriesStartInColliders(bool on);
    static int velocityIterations();
    static int positionIterations();
    static void setIterations(int velocity, int position);  // values < 1 are refused (logged)

    // The collision matrix: whether colliders on two layers (0..31) make contacts and trigger
    // pairs. Everything collides by default. Out-of-range layers are refused (logged).
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    static std::int32_t getLayerCollisionMask(int layer);
    static void setLayerCollisionMask(int layer, std::int32_t mask);

    // Settings from JSON data, all or nothing (false, with the reason in `error` and the log):
    //   {"gravity": [0, -9.81], "queriesHitTriggers": true, "queriesStartInColliders": true,
    //    "velocityIterations": 8, "positionIterations": 3,
    //    "ignoreLayerCollisions": [[8, 9], [10, 10]],
    //    "layerCollisionMasks": {"8": -1}}
    // Every key is optional; unknown keys, wrong kinds and layers outside 0..31 are errors.
    static bool loadSettings(std::string_view json, std::string* error = nullptr);
    // The same from a file relative to assets/ (e.g. "physics2d.json").
    static bool loadSettingsFile(std::string_view assetPath, std::string* error = nullptr);
    static void resetSettings();

    // Pushes every change made by code to the world now: transforms, collider fields written
    // directly, layers (the step does this by itself; queries sync transforms and setter changes).
    static void syncTransforms();

    // ---- overlap queries ----
    // A box with its centre, full size and rotation (degrees).
    static Collider2D* overlapBox(Vec2 centre, Vec2 size, float angle, std::int32_t mask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> overlapBoxAll(Vec2 centre, Vec2 size, float angle,
                                                  std::int32_t mask = kDefaultRaycastLayers);
    static int overlapBoxAll(Vec2 centre, Vec2 size, float angle, std::vector<Collider2D*>& results,
                             std::int32_t mask = kDefaultRaycastLayers);
    // The axis-aligned box with two opposite corners (in any order).
    static Collider2D* overlapArea(Vec2 cornerA, Vec2 cornerB, std::int32_t mask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> overlapAreaAll(Vec2 cornerA, Vec2 cornerB, std::int32_t mask = kDefaultRaycastLayers);
    static int overlapAreaAll(Vec2 cornerA, Vec2 cornerB, std::vector<Collider2D*>& results,
                              std::int32_t mask = kDefaultRaycastLayers);
    static Collider2D* overlapCircle(Vec2 centre, float radius, std::int32_t mask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> overlapCircleAll(Vec2 centre, float radius, std::int32_t mask = kDefaultRaycastLayers);
    static int overlapCircleAll(Vec2 centre, float radius, std::vector<Collider2D*>& results,
                                std::int32_t mask = kDefaultRaycastLayers);
    static Collider2D* overlapPoint(Vec2 point, std::int32_t mask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> overlapPointAll(Vec2 point, std::int32_t mask = kDefaultRaycastLayers);
    static int overlapPointAll(Vec2 point, std::vector<Collider2D*>& results, std::int32_t mask = kDefaultRaycastLayers);

    // ---- picking one object in an area ----
    // The nearest object to `from` (three-dimensional distance between its position and `from`;
    // a position that is not a number is farther than any other) among the objects tagged `tag`
    // with a collider that overlapAreaAll(cornerA, cornerB, mask) lists and that `accept` takes;
    // null when there is none. Equal least distances go to the object that overlapAreaAll lists
    // first, so the result is exactly what walking that list and keeping the first nearest
    // accepted object gives. `accept` is called for some of the candidates, in no set order, and
    // must only look (no game code that moves, creates or destroys anything).
    // Cost: the objects of each tag are kept sorted along x, from the first such query after
    // anything in the world moved, came or went (about once a frame in a battle), and the walk
    // starts at from.x and stops once no nearer object can follow, so a crowded area costs about
    // what its nearest few objects do, not one test per collider in it.
    static GameObject* nearestInArea(Vec2 cornerA, Vec2 cornerB, const Vec3& from, std::string_view tag,
                                     ObjectTest accept = {}, std::int32_t mask = kDefaultRaycastLayers);
    // The farthest such object (equal greatest distances: the one listed first); this one looks
    // at every tagged object in the area.
    static GameObject* farthestInArea(Vec2 cornerA, Vec2 cornerB, const Vec3& from, std::string_view tag,
                                      ObjectTest accept = {}, std::int32_t mask = kDefaultRaycastLayers);

    // ---- casts ----
    static RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                std::int32_t mask = kDefaultRaycastLayers);
    static std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                                std::int32_t mask = kDefaultRaycastLayers);
    static int raycastAll(Vec2 origin, Vec2 direction, float distance, std::vector<RaycastHit2D>& results,
                          std::int32_t mask = kDefaultRaycastLayers);
    static RaycastHit2D linecast(Vec2 start, Vec2 end, std::int32_t mask = kDefaultRaycastLayers);
    static std::vector<RaycastHit2D> linecastAll(Vec2 start, Vec2 end, std::int32_t mask = kDefaultRaycastLayers);
    // A circle of `radius` swept from `origin` along `direction`.
    static RaycastHit2D circleCast(Vec2 origin, float radius, Vec2 direction, float distance = kInfinity,
                                   std::int32_t mask = kDefaultRaycastLayers);
    static std::vector<RaycastHit2D> circleCastAll(Vec2 origin, float radius, Vec2 direction,
                                                   float distance = kInfinity, std::int32_t mask = kDefaultRaycastLayers);
    static int circleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                             std::vector<RaycastHit2D>& results, std::int32_t mask = kDefaultRaycastLayers);

    // ---- for tests and tools ----
    static std::size_t bodyCount();      // bodies in the world (a bare collider's static body counts)
    static std::size_t colliderCount();  // colliders with a shape in the world
    // How the picking queries went since the world was last reset: calls, the calls answered by a
    // full area query because several objects lay at the same least (or greatest) distance, and
    // the times the sorted lists were built.
    struct PickStats {
        std::uint64_t picks = 0, fullQueries = 0, rebuilds = 0;
    };
    static PickStats pickStats();

    // What the steps did since the world was last reset: steps, trigger and collision events made,
    // and the trigger pairs whose shapes were tested (a pair is tested again only when one moved).
    struct StepStats {
        std::uint64_t steps = 0, triggerEnters = 0, triggerStays = 0, triggerExits = 0, collisionEvents = 0, shapeTests = 0;
    };
    static StepStats stepStats();
};

// Registers Rigidbody2D, BoxCollider2D and CircleCollider2D under those names for scenes and
// installs the physics step. The app calls it once at start-up; calling it again does nothing.
void registerPhysics2DTypes();

}  // namespace eng
