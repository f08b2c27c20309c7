/*
 * Runs scene casts in two steps: syncTransforms brings the world up to date with the components,
 * then the world's hit is translated into one that names a component. Two records in State make
 * this work: members lists the components to sync, while colliders maps world ids back to
 * components. Collider3D fills them through join and enter and empties them through part and
 * leave.
 */
#include "engine/physics3d/Physics.h"

#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/physics3d/Collider3D.h"

namespace eng {
namespace {

struct State {
    PhysicsWorld3D world;
    std::vector<Ref<Collider3D>> members;                      // enabled collider components
    std::unordered_map<ColliderId3D, Ref<Collider3D>> colliders;  // those with a shape in the world
};

State& state() {
    static State s;
    // Registered once, on the first call. The hook removes shapes through the world and not
    // through leave, which would erase from the map being iterated. A component that still holds
    // an id notices in syncToWorld that it is gone.
    static const bool hooked = [] {
        Engine::addResetHook([] {
            State& st = state();
            for (auto& [id, c] : st.colliders) st.world.remove(id);
            st.colliders.clear();
            st.members.clear();
        });
        return true;
    }();
    (void)hooked;
    return s;
}

std::optional<RaycastHit> toHit(const std::optional<RaycastHit3D>& h) {
    if (!h) return std::nullopt;
    // A collider put in the world by hand has no component: the hit counts, with no collider.
    auto it = state().colliders.find(h->collider);
    return RaycastHit{h->point, h->normal, h->distance, it == state().colliders.end() ? Ref<Collider3D>() : it->second};
}

}  // namespace

GameObject* RaycastHit::gameObject() const {
    Collider3D* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider3D* c = collider.get();
    return c ? &c->transform() : nullptr;
}

PhysicsWorld3D& Physics::world() { return state().world; }
// Kept in the world itself, so casts made directly on world() follow it as well; the reset hook
// leaves it unchanged.
bool Physics::queriesHitTriggers() { return state().world.queriesHitTriggers; }
void Physics::setQueriesHitTriggers(bool on) { state().world.queriesHitTriggers = on; }

// A second join of the same collider is ignored, so it is not synced twice per cast.
void Physics::join(Collider3D& collider) {
    State& s = state();
    for (const auto& m : s.members)
        if (m.get() == &collider) return;
    s.members.emplace_back(&collider);
}

void Physics::part(Collider3D& collider) {
    State& s = state();
    // Entries whose component is gone are swept out along with the one asked for.
    std::erase_if(s.members, [&](const Ref<Collider3D>& m) { return m.get() == &collider || !m; });
}

void Physics::enter(ColliderId3D id, Collider3D& collider) { state().colliders[id] = Ref<Collider3D>(&collider); }

// Both sides go together, as an id left in the map would point at a collider the world no longer
// has.
void Physics::leave(ColliderId3D id) {
    State& s = state();
    s.world.remove(id);
    s.colliders.erase(id);
}

void Physics::syncTransforms() {
    State& s = state();
    // Ids are collected first because leave erases from the map this loop walks.
    std::vector<ColliderId3D> gone;
    for (auto& [id, ref] : s.colliders)
        if (!ref) gone.push_back(id);
    for (ColliderId3D id : gone) leave(id);
    std::erase_if(s.members, [](const Ref<Collider3D>& m) { return !m; });
    // Syncing may change the maps (a collider leaving or rejoining the world): iterate a copy.
    const std::vector<Ref<Collider3D>> members = s.members;
    for (const auto& m : members)
        if (Collider3D* c = m.get()) c->syncToWorld();
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::int32_t layerMask,
                                           TriggerInteraction triggers) {
    syncTransforms();
    return toHit(state().world.raycast(origin, direction, maxDistance, layerMask, triggers));
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::int32_t layerMask,
                                            TriggerInteraction triggers) {
    syncTransforms();
    std::vector<RaycastHit> out;
    // Each world hit gives one result, in the world's order of nearest first.
    for (const auto& h : state().world.raycastAll(origin, direction, maxDistance, layerMask, triggers))
        if (auto hit = toHit(h)) out.push_back(*hit);
    return out;
}

std::optional<RaycastHit> Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              std::int32_t layerMask, TriggerInteraction triggers) {
    syncTransforms();
    return toHit(state().world.sphereCast(origin, radius, direction, maxDistance, layerMask, triggers));
}

std::optional<RaycastHit> Physics::linecast(Vec3 from, Vec3 to, std::int32_t layerMask, TriggerInteraction triggers) {
    syncTransforms();
    return toHit(state().world.linecast(from, to, layerMask, triggers));
}

}  // namespace eng
