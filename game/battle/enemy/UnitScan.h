#pragma once
// What the unit scans of enemies and heroes share: the area query, the ordering of its results by
// distance from the scanning unit, and small lookups every unit kind makes.
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics2d/Collider2D.h"

namespace eng {
class Renderer;
}

namespace unitscan {

// The nearest object (three-dimensional distance between positions from `from`) among those whose
// collider overlaps the axis-aligned box with the two corners and that `accept` takes; null when
// none does. This is what walking the results in ascending distance and stopping at the first
// accepted one gives (equal distances in any order), in one pass and without sorting. `accept` is
// called for candidates in no particular order and must not run game code.
template <class Accept>
eng::GameObject* nearestInArea(eng::Vec2 cornerA, eng::Vec2 cornerB, const eng::Vec3& from, Accept&& accept);

// The farthest object from `from` among the results of the latest query that `accept` takes; null
// when none does.
template <class Accept>
eng::GameObject* farthestInLastArea(const eng::Vec3& from, Accept&& accept);

// Every object whose collider overlaps the box, once per collider, in query order (no ordering).
// The list is reused by the next query (main thread only), so read or copy it before querying again.
const std::vector<eng::GameObject*>& collidersInArea(eng::Vec2 cornerA, eng::Vec2 cornerB);

// 1 when `a` is farther from `from` than `b`, else -1 (the units' CompareCondition).
int compareByDistance(const eng::Vec3& from, const eng::GameObject* a, const eng::GameObject* b);

// Sets the sorting order of every particle system under `root`, inactive ones included.
void setParticleOrder(eng::GameObject* root, int order);

// The renderer on `object` (a particle system or a sprite), or null.
eng::Renderer* rendererOf(eng::GameObject* object);

// Plays a sound effect by name through the game's audio front; an empty name plays nothing.
void playSfx(std::string_view name);

// The sorting order of a unit at height y: base minus y x 100, truncated toward zero.
int sortingOrderAt(int base, float y);

namespace detail {
const std::vector<eng::Collider2D*>& overlapping(eng::Vec2 cornerA, eng::Vec2 cornerB);
// The results of the latest query (until the next one).
const std::vector<eng::Collider2D*>& lastOverlapping();
float distanceSq(const eng::Vec3& a, const eng::Vec3& b);
}  // namespace detail

template <class Accept>
eng::GameObject* nearestInArea(eng::Vec2 cornerA, eng::Vec2 cornerB, const eng::Vec3& from, Accept&& accept) {
    eng::GameObject* best = nullptr;
    float bestDist = 0;
    for (eng::Collider2D* c : detail::overlapping(cornerA, cornerB)) {
        eng::GameObject* go = &c->gameObject();
        if (go == best) continue;
        float d = detail::distanceSq(go->transform().position(), from);
        if (best && !(d < bestDist)) continue;
        if (!accept(*go)) continue;
        best = go;
        bestDist = d;
    }
    return best;
}

template <class Accept>
eng::GameObject* farthestInLastArea(const eng::Vec3& from, Accept&& accept) {
    eng::GameObject* best = nullptr;
    float bestDist = 0;
    for (eng::Collider2D* c : detail::lastOverlapping()) {
        eng::GameObject* go = &c->gameObject();
        float d = detail::distanceSq(go->transform().position(), from);
        if (best && !(d > bestDist)) continue;
        if (!accept(*go)) continue;
        best = go;
        bestDist = d;
    }
    return best;
}

}  // namespace unitscan
